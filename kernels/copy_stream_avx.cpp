#include "kernels/copy_stream_avx.h"

#include <immintrin.h>

namespace {

// One step, in this order: load, store, load, store. Written out so that the
// compiler cannot regroup the moves or hoist the prefetch into another place.
template <bool Prefetch>
__attribute__((target("avx"), always_inline)) inline void stream_step(void *destination, const void *source)
{
    __m256i low;
    __m256i high;
    if constexpr (Prefetch) {
        // The next step's source: never beyond what the routine reads.
        asm volatile("prefetcht0 64(%0)" : : "r"(source));
    }
    asm volatile("vmovdqa (%[s]), %[low]\n\t"
                 "vmovntdq %[low], (%[d])\n\t"
                 "vmovdqa 32(%[s]), %[high]\n\t"
                 "vmovntdq %[high], 32(%[d])"
                 : [low] "=&x"(low), [high] "=&x"(high)
                 : [s] "r"(source), [d] "r"(destination)
                 : "memory");
}

} // namespace

extern "C" __attribute__((target("avx"))) void *copy_stream_avx(void *destination, const void *source,
                                                                uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    uint64_t blocks = count / 32;
    while (blocks > 2) {
        blocks -= 2;
        stream_step<true>(d, s);
        d += 64;
        s += 64;
    }
    // The final step, with no prefetch: it moves two blocks even when fewer
    // than two remain.
    stream_step<false>(d, s);
    _mm_sfence();
    return destination;
}
