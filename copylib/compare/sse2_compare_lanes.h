// The 16-byte compares of compare_sse2 and differ_sse2 (baseline): blocks
// below 16 bytes through general-purpose registers.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "copylib/compare/compare_lanes.h"
#include "copylib/compare/gpr_compare.h"
#include "copylib/vectors/sse2_vectors.h"

template <>
struct CompareLanes<Sse2Vectors> {
    using V = Sse2Vectors;
    // A block of 16 bytes already fills a vector, so compare_ends takes over there, its first and
    // last vectors then being the same one.
    static constexpr std::uint64_t short_limit = 15;
    // Bytes that are equal: all ones.
    using Difference = __m128i;

    template <class Answer>
    static int compare_short(const unsigned char *a, const unsigned char *b, std::uint64_t count)
    {
        return gpr_compare::compare_below_16<Answer>(a, b, count);
    }
    static void difference(Difference &result, const unsigned char *a, const unsigned char *b)
    {
        V::Vector x, y;
        V::load(x, a);
        V::load(y, b);
        result = _mm_cmpeq_epi8(x, y);
    }
    // With equal bytes as ones, the union of differences is an AND: a byte stays all ones only if
    // it is equal in both.
    static void include(Difference &into, const Difference &more) { into = _mm_and_si128(into, more); }
    static bool any(const Difference &x) { return _mm_movemask_epi8(x) != 0xFFFF; }
    static std::uint64_t differing_bytes(const unsigned char *a, const unsigned char *b)
    {
        Difference equal;
        difference(equal, a, b);
        // Flips the 16 equality bits: if only byte 3 differs, 0xFFF7 becomes 0x0008, whose lowest
        // set bit is 3.
        return static_cast<std::uint64_t>(_mm_movemask_epi8(equal)) ^ 0xFFFF;
    }
};
