// The 64-byte compares of compare_avx512bw and differ_avx512bw (AVX-512BW
// and BMI2): a byte compare straight to a mask register. Up to 64 bytes, one
// pair of byte-masked loads: the bytes outside the blocks are neither read
// nor able to fault, whatever page follows.
//
// The files that include this are compiled with xmm0-15 reserved (see
// avx512_vectors.h): the vectors live in zmm16-31 and need no VZEROUPPER.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "copylib/compare/compare_answers.h"
#include "copylib/compare/compare_lanes.h"
#include "copylib/vectors/avx512_vectors.h"

#define COPYLIB_AVX512_TARGET gnu::target("avx512f,avx512bw,avx512vl,bmi2")

template <>
struct CompareLanes<Avx512Vectors> {
    using V = Avx512Vectors;
    static constexpr std::uint64_t short_limit = 64;
    // A bit per byte, set where the bytes differ.
    using Difference = std::uint64_t;

    // -1, 0 or 1: the order of the first differing bytes of two vectors,
    // without a branch (whether the blocks are equal is as hard to predict as
    // a coin) and without loading the bytes again. The lowest differing byte
    // is the lowest set bit of above | below; it is in one of the two.
    [[COPYLIB_AVX512_TARGET]] static int order_of(const __m512i &x, const __m512i &y)
    {
        const std::uint64_t above = _mm512_cmpgt_epu8_mask(x, y);
        const std::uint64_t below = _mm512_cmplt_epu8_mask(x, y);
        const std::uint64_t first = (above | below) & (0 - (above | below));
        return static_cast<int>((above & first) != 0) - static_cast<int>((below & first) != 0);
    }
    // The order of the V::size bytes at a and b.
    [[COPYLIB_AVX512_TARGET]] static int order_of(const unsigned char *a, const unsigned char *b)
    {
        V::Vector x, y;
        V::load(x, a);
        V::load(y, b);
        return order_of(x, y);
    }
    // 0 to 64 bytes: the masked-off bytes load as zero in both and compare
    // equal.
    template <class Answer>
    [[COPYLIB_AVX512_TARGET]] static int compare_short(const unsigned char *a, const unsigned char *b,
                                                       std::uint64_t count)
    {
        const __mmask64 inside = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
        const __m512i x = _mm512_maskz_loadu_epi8(inside, a);
        const __m512i y = _mm512_maskz_loadu_epi8(inside, b);
        if constexpr (!Answer::ordered) {
            return _mm512_cmpneq_epi8_mask(x, y) != 0;
        } else {
            return order_of(x, y);
        }
    }
    [[COPYLIB_AVX512_TARGET]] static std::uint64_t differing_bytes(const unsigned char *a, const unsigned char *b)
    {
        V::Vector x, y;
        V::load(x, a);
        V::load(y, b);
        return _mm512_cmpneq_epi8_mask(x, y);
    }
    [[COPYLIB_AVX512_TARGET]] static void difference(Difference &result, const unsigned char *a,
                                                     const unsigned char *b)
    {
        result = differing_bytes(a, b);
    }
    static void include(Difference &into, const Difference &more) { into |= more; }
    static bool any(const Difference &x) { return x != 0; }
};

#undef COPYLIB_AVX512_TARGET
