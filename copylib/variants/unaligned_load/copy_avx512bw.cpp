// copy_avx512bw: as copy_avx512f above 64 bytes; up to 64 bytes one
// byte-masked load and store, which touch only the bytes inside the blocks.
#include "copylib/variants/unaligned_load/avx512_moves.h"
#include "copylib/variants/variants.h"

extern "C" [[gnu::target("avx512f,avx512bw,bmi2"), gnu::flatten]] void *copy_avx512bw(void *destination, const void *source,
                                                                         std::uint64_t count)
{
    return avx512_moves::copy_short_path_then<avx512_moves::BelowPair::masked_move, avx512_moves::copy_beyond_pair>(
        destination, source, count);
}
