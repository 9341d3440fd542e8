// copy_avx512bw: as copy_avx512f above 64 bytes; up to 64 bytes one
// byte-masked load and store, which touch only the bytes inside the blocks.
#include <immintrin.h>

#include "copylib/variants/unaligned_load/avx512_moves.h"
#include "copylib/variants/variants.h"

extern "C" [[gnu::target("avx512f,avx512bw,bmi2")]] void *copy_avx512bw(void *destination, const void *source,
                                                                         std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (count <= 64) {
        avx512_moves::copy_masked(d, s, count);
    } else if (count <= 128) {
        avx512_moves::copy_pair(d, s, count);
    } else {
        avx512_moves::copy_bulk(d, s, count);
    }
    return destination;
}
