// The 16-byte vectors of the baseline move and fill routines (move_sse2,
// set_sse2): the width policy vector_move.h and vector_set.h are written
// against. Blocks of 0 to 15 bytes go through general-purpose registers.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "copylib/vectors/gpr_pieces.h"

struct Sse2Vectors {
    using Vector = __m128i;
    static constexpr std::uint64_t size = 16;
    // The longest block move_short and set_short take.
    // The longest block move_short and set_short take.
    static constexpr std::uint64_t short_limit = 15;
    // Not measured on a processor this width is bound on: the loop only.
    static constexpr std::uint64_t disjoint_string_move_from = 0;

    static void load(Vector &v, const unsigned char *p) { v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static void store(unsigned char *p, const Vector &v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    // p is 16-byte aligned.
    static void stream(unsigned char *p, const Vector &v) { _mm_stream_si128(reinterpret_cast<__m128i *>(p), v); }
    static void broadcast(Vector &v, int value) { v = _mm_set1_epi8(static_cast<char>(value)); }

    static void move_short(unsigned char *d, const unsigned char *s, std::uint64_t count)
    {
        gpr_pieces::move_below_16(d, s, count);
    }
    static void set_short(unsigned char *d, int value, std::uint64_t count)
    {
        gpr_pieces::set_below_16(d, gpr_pieces::repeated_byte(value), count);
    }
};
