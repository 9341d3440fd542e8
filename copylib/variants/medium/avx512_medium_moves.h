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

    // The loop's first vector and its last four (both ends go through
    // copy_ends).
    template <unsigned K>
    [[gnu::target("avx512f")]] static void copy_vectors(unsigned char *d, const unsigned char *s)
    {
        static_assert(K == 1 || K == 4);
        if constexpr (K == 1) {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 %%zmm16, (%[d])"
                         :
                         : [d] "r"(d), [s] "r"(s)
                         : "xmm16", "memory");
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

    // K vectors at each end, every load before any store: a store then
    // holds up no load of the same call, not even one whose address matches
    // it in the low 12 bits only, which the processor checks before it lets
    // the load pass. Side by side with the first end stored before the
    // other is loaded (AMD EPYC, Zen 5; interleaved in one run, medians of
    // 21 rounds), 1.01 to 1.25 times as fast from 129 to 320 bytes at every
    // placement of the blocks tried, 0.95 to 1.24 from 385 to 512.
    template <unsigned K>
    [[gnu::target("avx512f")]] static void copy_ends(unsigned char *d, const unsigned char *s, unsigned char *d_end,
                                                     const unsigned char *s_end)
    {
        static_assert(K >= 1 && K <= 4);
        if constexpr (K == 1) {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 (%[s_end]), %%zmm17\n\t"
                         "vmovdqu64 %%zmm16, (%[d])\n\t"
                         "vmovdqu64 %%zmm17, (%[d_end])"
                         :
                         : [d] "r"(d), [s] "r"(s), [d_end] "r"(d_end), [s_end] "r"(s_end)
                         : "xmm16", "xmm17", "memory");
        } else if constexpr (K == 2) {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 64(%[s]), %%zmm17\n\t"
                         "vmovdqu64 (%[s_end]), %%zmm18\n\t"
                         "vmovdqu64 64(%[s_end]), %%zmm19\n\t"
                         "vmovdqu64 %%zmm16, (%[d])\n\t"
                         "vmovdqu64 %%zmm17, 64(%[d])\n\t"
                         "vmovdqu64 %%zmm18, (%[d_end])\n\t"
                         "vmovdqu64 %%zmm19, 64(%[d_end])"
                         :
                         : [d] "r"(d), [s] "r"(s), [d_end] "r"(d_end), [s_end] "r"(s_end)
                         : "xmm16", "xmm17", "xmm18", "xmm19", "memory");
        } else if constexpr (K == 3) {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 64(%[s]), %%zmm17\n\t"
                         "vmovdqu64 128(%[s]), %%zmm18\n\t"
                         "vmovdqu64 (%[s_end]), %%zmm19\n\t"
                         "vmovdqu64 64(%[s_end]), %%zmm20\n\t"
                         "vmovdqu64 128(%[s_end]), %%zmm21\n\t"
                         "vmovdqu64 %%zmm16, (%[d])\n\t"
                         "vmovdqu64 %%zmm17, 64(%[d])\n\t"
                         "vmovdqu64 %%zmm18, 128(%[d])\n\t"
                         "vmovdqu64 %%zmm19, (%[d_end])\n\t"
                         "vmovdqu64 %%zmm20, 64(%[d_end])\n\t"
                         "vmovdqu64 %%zmm21, 128(%[d_end])"
                         :
                         : [d] "r"(d), [s] "r"(s), [d_end] "r"(d_end), [s_end] "r"(s_end)
                         : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "memory");
        } else {
            asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                         "vmovdqu64 64(%[s]), %%zmm17\n\t"
                         "vmovdqu64 128(%[s]), %%zmm18\n\t"
                         "vmovdqu64 192(%[s]), %%zmm19\n\t"
                         "vmovdqu64 (%[s_end]), %%zmm20\n\t"
                         "vmovdqu64 64(%[s_end]), %%zmm21\n\t"
                         "vmovdqu64 128(%[s_end]), %%zmm22\n\t"
                         "vmovdqu64 192(%[s_end]), %%zmm23\n\t"
                         "vmovdqu64 %%zmm16, (%[d])\n\t"
                         "vmovdqu64 %%zmm17, 64(%[d])\n\t"
                         "vmovdqu64 %%zmm18, 128(%[d])\n\t"
                         "vmovdqu64 %%zmm19, 192(%[d])\n\t"
                         "vmovdqu64 %%zmm20, (%[d_end])\n\t"
                         "vmovdqu64 %%zmm21, 64(%[d_end])\n\t"
                         "vmovdqu64 %%zmm22, 128(%[d_end])\n\t"
                         "vmovdqu64 %%zmm23, 192(%[d_end])"
                         :
                         : [d] "r"(d), [s] "r"(s), [d_end] "r"(d_end), [s_end] "r"(s_end)
                         : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "memory");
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
