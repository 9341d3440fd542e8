// The 32-byte compares of compare_avx and differ_avx (AVX, no AVX2 needed):
// whether 32 bytes differ is one 256-bit exclusive or and VPTEST; where they
// differ, two 16-byte byte compares (AVX has no 256-bit one). Blocks of 16
// to 31 bytes are two 16-byte compares, shorter ones go through
// general-purpose registers, so the short path leaves the upper register
// halves alone.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "copylib/compare/compare_answers.h"
#include "copylib/compare/compare_lanes.h"
#include "copylib/compare/gpr_compare.h"
#include "copylib/vectors/avx_vectors.h"

#define COPYLIB_AVX_TARGET gnu::target("avx")

template <>
struct CompareLanes<AvxVectors> {
    using V = AvxVectors;
    static constexpr std::uint64_t short_limit = 31;
    // The exclusive or of the two vectors: not 0 where bytes differ.
    using Difference = __m256;

    [[COPYLIB_AVX_TARGET]] static std::uint64_t differing_16(const unsigned char *a, const unsigned char *b)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
        return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFF;
    }
    // 16 to 31 bytes: the first and the last 16, their masks joined so that
    // the lowest set bit is the first differing byte.
    template <class Answer>
    [[COPYLIB_AVX_TARGET]] static int compare_short(const unsigned char *a, const unsigned char *b,
                                                    std::uint64_t count)
    {
        if (count < 16) return gpr_compare::compare_below_16<Answer>(a, b, count);
        const std::uint64_t last = count - 16;
        const std::uint64_t head = differing_16(a, b);
        const std::uint64_t tail = differing_16(a + last, b + last);
        if constexpr (!Answer::ordered) {
            return (head | tail) != 0;
        } else {
            const std::uint64_t bytes = head | (tail << last);
            if (bytes == 0) return 0;
            return Answer::at(a, b, compare_answers::lowest_bit(bytes));
        }
    }
    [[COPYLIB_AVX_TARGET]] static void difference(Difference &result, const unsigned char *a, const unsigned char *b)
    {
        V::Vector x, y;
        V::load(x, a);
        V::load(y, b);
        result = _mm256_xor_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(y));
    }
    [[COPYLIB_AVX_TARGET]] static void include(Difference &into, const Difference &more)
    {
        into = _mm256_or_ps(into, more);
    }
    [[COPYLIB_AVX_TARGET]] static bool any(const Difference &x)
    {
        const __m256i bits = _mm256_castps_si256(x);
        return _mm256_testz_si256(bits, bits) == 0;
    }
    [[COPYLIB_AVX_TARGET]] static std::uint64_t differing_bytes(const unsigned char *a, const unsigned char *b)
    {
        return differing_16(a, b) | (differing_16(a + 16, b + 16) << 16);
    }
};

#undef COPYLIB_AVX_TARGET
