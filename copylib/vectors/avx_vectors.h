// The 32-byte vectors of move_avx and set_avx (AVX, no AVX2 needed): the
// width policy vector_move.h and vector_set.h are written against. Blocks of
// 16 to 31 bytes are a pair of 16-byte moves, shorter ones go through
// general-purpose registers, so the short path leaves the upper register
// halves alone.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "copylib/vectors/gpr_pieces.h"

#define COPYLIB_AVX_TARGET gnu::target("avx")

struct AvxVectors {
    using Vector = __m256i;
    static constexpr std::uint64_t size = 32;
    static constexpr std::uint64_t short_limit = 31;
    // Not measured on a processor this width is bound on: the loop only.
    static constexpr std::uint64_t disjoint_string_move_from = 0;

    [[COPYLIB_AVX_TARGET]] static void load(Vector &v, const unsigned char *p) { v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    [[COPYLIB_AVX_TARGET]] static void store(unsigned char *p, const Vector &v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
    }
    [[COPYLIB_AVX_TARGET]] static void stream(unsigned char *p, const Vector &v)
    {
        _mm256_stream_si256(reinterpret_cast<__m256i *>(p), v);
    }
    [[COPYLIB_AVX_TARGET]] static void broadcast(Vector &v, int value) { v = _mm256_set1_epi8(static_cast<char>(value)); }

    [[COPYLIB_AVX_TARGET]] static void move_short(unsigned char *d, const unsigned char *s, std::uint64_t count)
    {
        if (count >= 16) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + count - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), first);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + count - 16), last);
        } else {
            gpr_pieces::move_below_16(d, s, count);
        }
    }
    [[COPYLIB_AVX_TARGET]] static void set_short(unsigned char *d, int value, std::uint64_t count)
    {
        const std::uint64_t word = gpr_pieces::repeated_byte(value);
        if (count >= 16) {
            const __m128i v = _mm_set1_epi64x(static_cast<long long>(word));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), v);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + count - 16), v);
        } else {
            gpr_pieces::set_below_16(d, word, count);
        }
    }
};

#undef COPYLIB_AVX_TARGET
