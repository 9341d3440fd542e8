// copy_avx512bw: as copy_avx512f above 64 bytes; up to 64 bytes one
// byte-masked load and store, which touch only the bytes inside the blocks.
#include <immintrin.h>

#include "copylib/variants/unaligned_load/avx512_moves.h"
#include "copylib/variants/variants.h"

namespace {

// count is 0 to 64. BZHI keeps the low `count` bits of all ones (all 64 for
// 64). Masked-out bytes are neither read nor written, so nothing can fault
// beyond the blocks.
[[gnu::target("avx512f,avx512bw,bmi2")]] inline void copy_masked(unsigned char *destination,
                                                                  const unsigned char *source,
                                                                  std::uint64_t count)
{
    const std::uint64_t mask = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
    asm volatile("kmovq %[mask], %%k1\n\t"
                 "vmovdqu8 (%[source]), %%zmm16%{%%k1%}%{z%}\n\t"
                 "vmovdqu8 %%zmm16, (%[destination])%{%%k1%}"
                 :
                 : [destination] "r"(destination), [source] "r"(source), [mask] "r"(mask)
                 : "k1", "xmm16", "memory");
}

} // namespace

extern "C" [[gnu::target("avx512f,avx512bw,bmi2")]] void *copy_avx512bw(void *destination, const void *source,
                                                                         std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (count <= 64) {
        copy_masked(d, s, count);
    } else if (count <= 128) {
        avx512_moves::copy_pair(d, s, count);
    } else {
        avx512_moves::copy_bulk(d, s, count);
    }
    return destination;
}
