// The medium path's 64-byte moves, for copy_medium_avx512 and the tuned
// entries that copy their medium counts inline. Every 512-bit value lives in
// zmm16 to zmm31, which only EVEX instructions reach: the upper halves of
// ymm0-15 stay clean and no VZEROUPPER is needed. Hence inline assembly with
// named registers, declared as clobbered (caller-saved in both the System V
// and the Win64 convention).
#pragma once

#include <cstdint>

namespace medium_copy {


struct Avx512Moves {
    static constexpr std::uint64_t width = 64;

    template <unsigned K>
    [[gnu::target("avx512f")]] static void copy_vectors(unsigned char *d, const unsigned char *s)
    {
        static_assert(K >= 1 && K <= 4);
        if constexpr (K == 1) {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 %%zmm16, (%[d])"
                         :
                         : [d] "r"(d), [s] "r"(s)
                         : "xmm16", "memory");
        } else if constexpr (K == 2) {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 64(%[s]), %%zmm17\n\t"
                         "vmovdqu64 %%zmm16, (%[d])\n\t"
                         "vmovdqu64 %%zmm17, 64(%[d])"
                         :
                         : [d] "r"(d), [s] "r"(s)
                         : "xmm16", "xmm17", "memory");
        } else if constexpr (K == 3) {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 64(%[s]), %%zmm17\n\t"
                         "vmovdqu64 128(%[s]), %%zmm18\n\t"
                         "vmovdqu64 %%zmm16, (%[d])\n\t"
                         "vmovdqu64 %%zmm17, 64(%[d])\n\t"
                         "vmovdqu64 %%zmm18, 128(%[d])"
                         :
                         : [d] "r"(d), [s] "r"(s)
                         : "xmm16", "xmm17", "xmm18", "memory");
        } else {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 64(%[s]), %%zmm17\n\t"
                         "vmovdqu64 128(%[s]), %%zmm18\n\t"
                         "vmovdqu64 192(%[s]), %%zmm19\n\t"
                         "vmovdqu64 %%zmm16, (%[d])\n\t"
                         "vmovdqu64 %%zmm17, 64(%[d])\n\t"
                         "vmovdqu64 %%zmm18, 128(%[d])\n\t"
                         "vmovdqu64 %%zmm19, 192(%[d])"
                         :
                         : [d] "r"(d), [s] "r"(s)
                         : "xmm16", "xmm17", "xmm18", "xmm19", "memory");
        }
    }

    [[gnu::target("avx512f")]] static void copy_chunk(unsigned char *d, const unsigned char *s)
    {
        asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                     "vmovdqu64 64(%[s]), %%zmm17\n\t"
                     "vmovdqu64 128(%[s]), %%zmm18\n\t"
                     "vmovdqu64 192(%[s]), %%zmm19\n\t"
                     "vmovdqa64 %%zmm16, (%[d])\n\t"
                     "vmovdqa64 %%zmm17, 64(%[d])\n\t"
                     "vmovdqa64 %%zmm18, 128(%[d])\n\t"
                     "vmovdqa64 %%zmm19, 192(%[d])"
                     :
                     : [d] "r"(d), [s] "r"(s)
                     : "xmm16", "xmm17", "xmm18", "xmm19", "memory");
    }

    static void finish() {}
};

} // namespace medium_copy
