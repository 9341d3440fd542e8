// copy_medium_avx: the medium path with 32-byte moves: unaligned loads,
// unaligned stores at the ends, aligned stores in the loop. 256-bit code runs
// only from 64 bytes on and ends with VZEROUPPER; this file is built with
// -mno-vzeroupper so that the compiler adds none of its own (none on the
// short path).
#include <immintrin.h>

#include "copylib/variants/aligned_moves.h"
#include "copylib/variants/medium/medium_copy.h"
#include "copylib/variants/variants.h"

namespace {

struct AvxMoves {
    static constexpr std::uint64_t width = 32;

    [[gnu::target("avx")]] static __m256 load(const unsigned char *s)
    {
        return _mm256_loadu_ps(reinterpret_cast<const float *>(s));
    }
    [[gnu::target("avx")]] static void store(unsigned char *d, __m256 v)
    {
        _mm256_storeu_ps(reinterpret_cast<float *>(d), v);
    }
    [[gnu::target("avx")]] static void store_aligned(unsigned char *d, __m256 v)
    {
        aligned_moves::store256_ps(reinterpret_cast<float *>(d), v);
    }

    // Written out, loads before stores: a loop over an array of vectors is
    // left as a loop through the stack at -O2.
    template <unsigned K>
    [[gnu::target("avx")]] static void copy_vectors(unsigned char *d, const unsigned char *s)
    {
        static_assert(K >= 1 && K <= 4);
        if constexpr (K == 1) {
            store(d, load(s));
        } else if constexpr (K == 2) {
            const __m256 v0 = load(s), v1 = load(s + 32);
            store(d, v0);
            store(d + 32, v1);
        } else if constexpr (K == 3) {
            const __m256 v0 = load(s), v1 = load(s + 32), v2 = load(s + 64);
            store(d, v0);
            store(d + 32, v1);
            store(d + 64, v2);
        } else {
            const __m256 v0 = load(s), v1 = load(s + 32), v2 = load(s + 64), v3 = load(s + 96);
            store(d, v0);
            store(d + 32, v1);
            store(d + 64, v2);
            store(d + 96, v3);
        }
    }

    // K vectors at each end, the first end stored before the other is
    // loaded. Every load first, as the 64-byte path does, ran at 0.92 to
    // 1.14 times this order's speed at 129 and 160 bytes, by the blocks'
    // placement, and at 0.98 to 1.01 from 193 to 256 (AMD EPYC, Zen 5;
    // interleaved in one run).
    template <unsigned K>
    [[gnu::target("avx")]] static void copy_ends(unsigned char *d, const unsigned char *s, unsigned char *d_end,
                                                 const unsigned char *s_end)
    {
        copy_vectors<K>(d, s);
        copy_vectors<K>(d_end, s_end);
    }

    [[gnu::target("avx")]] static void copy_chunk(unsigned char *d, const unsigned char *s)
    {
        const __m256 v0 = load(s), v1 = load(s + 32), v2 = load(s + 64), v3 = load(s + 96);
        store_aligned(d, v0);
        store_aligned(d + 32, v1);
        store_aligned(d + 64, v2);
        store_aligned(d + 96, v3);
    }

    [[gnu::target("avx")]] static void finish() { _mm256_zeroupper(); }
};

// Kept apart from the entry, as in copy_avx: a function holding 256-bit
// values may realign the stack, and the short path pays nothing for it.
[[gnu::target("avx"), gnu::flatten, gnu::noinline]] void copy_medium_avx_from_64_bytes(void *destination,
                                                                                     const void *source,
                                                                                     std::uint64_t count)
{
    medium_copy::copy_from_64_bytes<AvxMoves>(static_cast<unsigned char *>(destination),
                                              static_cast<const unsigned char *>(source), count);
}

} // namespace

extern "C" void *copy_medium_avx(void *destination, const void *source, std::uint64_t count)
{
    if (count < 64) {
        return copy_short(destination, source, count);
    }
    copy_medium_avx_from_64_bytes(destination, source, count);
    return destination;
}
