// copy_avx512f: 64-byte moves in zmm16-31 for 64 bytes and more; blocks under
// 64 bytes go to the SSE copy_short.
#include "copylib/variants/unaligned_load/avx512_moves.h"
#include "copylib/variants/variants.h"

extern "C" [[gnu::target("avx512f"), gnu::flatten]] void *copy_avx512f(void *destination, const void *source,
                                                          std::uint64_t count)
{
    return avx512_moves::copy_short_path_then<avx512_moves::BelowPair::copy_short, avx512_moves::copy_beyond_pair>(
        destination, source, count);
}
