// copy_avx512f: 64-byte moves in zmm16-31 for 64 bytes and more; blocks under
// 64 bytes go to the SSE copy_short.
#include "copylib/variants/unaligned_load/avx512_moves.h"
#include "copylib/variants/variants.h"

extern "C" [[gnu::target("avx512f")]] void *copy_avx512f(void *destination, const void *source,
                                                          std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (count > 128) {
        avx512_moves::copy_bulk(d, s, count);
    } else if (count >= 64) {
        avx512_moves::copy_pair(d, s, count);
    } else {
        return copy_short(destination, source, count);
    }
    return destination;
}
