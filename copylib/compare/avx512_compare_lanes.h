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

    // 0 to 64 bytes: the masked-off bytes load as zero in both and compare
    // equal.
    template <class Answer>
    [[COPYLIB_AVX512_TARGET]] static int compare_short(const unsigned char *a, const unsigned char *b,
                                                       std::uint64_t count)
    {
        const __mmask64 inside = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
        const __m512i x = _mm512_maskz_loadu_epi8(inside, a);
        const __m512i y = _mm512_maskz_loadu_epi8(inside, b);
        const std::uint64_t bytes = _mm512_cmpneq_epi8_mask(x, y);
        if constexpr (!Answer::ordered) {
            return bytes != 0;
        } else {
            if (bytes == 0) return 0;
            return Answer::at(a, b, compare_answers::lowest_bit(bytes));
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
