// The SSE2 merges of two neighbouring aligned source blocks, one kind per
// family of offsets. Each gives the output block for source offset M: bytes M
// to 15 of the older block followed by bytes 0 to M - 1 of the newer one.
// Shift counts and shuffle immediates are constants of each instantiation.
#pragma once

#include <emmintrin.h>

#include <type_traits>

#include "copylib/variants/aligned_moves.h"
// Any offset: PSRLDQ M, PSLLDQ 16 - M, POR, on integer blocks (MOVDQA).
template <unsigned M>
struct ByteShiftMerge {
    static_assert(M >= 1 && M <= 15);
    using Block = __m128i;
    [[gnu::always_inline]] static Block load(const unsigned char *p)
    {
        return aligned_moves::load_si128(reinterpret_cast<const __m128i *>(p));
    }
    [[gnu::always_inline]] static Block merge(Block older, Block newer)
    {
        return _mm_or_si128(_mm_srli_si128(older, M), _mm_slli_si128(newer, 16 - M));
    }
};

// M = 4 or 8: the newer block's low M bytes replace the older block's (MOVSS
// or MOVSD, register form), then the elements are rotated into place (SHUFPS
// 0x39 or 0x4e). Single-precision blocks (MOVAPS).
template <unsigned M>
struct ElementMerge {
    static_assert(M == 4 || M == 8);
    using Block = __m128;
    [[gnu::always_inline]] static Block load(const unsigned char *p)
    {
        return aligned_moves::load_ps(reinterpret_cast<const float *>(p));
    }
    [[gnu::always_inline]] static Block merge(Block older, Block newer)
    {
        if constexpr (M == 4) {
            const Block low_replaced = _mm_move_ss(older, newer);
            return _mm_shuffle_ps(low_replaced, low_replaced, 0x39);
        } else {
            // Written out: left to itself the compiler turns the blocks into
            // doubles (MOVAPD) and folds a load into the move (MOVLPD).
            Block low_replaced = older;
            asm("movsd %1, %0" : "+x"(low_replaced) : "x"(newer));
            return _mm_shuffle_ps(low_replaced, low_replaced, 0x4e);
        }
    }
};

// M = 12: every block is rotated up one element right after its load (SHUFPS
// 0x93), and the output is the rotated newer block with element 0 taken from
// the rotated older one (MOVSS, register form). Single-precision blocks.
template <unsigned M>
struct RotatedMerge {
    static_assert(M == 12);
    using Block = __m128;
    [[gnu::always_inline]] static Block load(const unsigned char *p)
    {
        const Block loaded = aligned_moves::load_ps(reinterpret_cast<const float *>(p));
        return _mm_shuffle_ps(loaded, loaded, 0x93);
    }
    [[gnu::always_inline]] static Block merge(Block older, Block newer) { return _mm_move_ss(newer, older); }
};

// The merge that the SSE2 and the non-temporal tables use for offset M.
template <unsigned M>
using Sse2Merge = std::conditional_t<M == 4 || M == 8, ElementMerge<M>,
                                     std::conditional_t<M == 12, RotatedMerge<M>, ByteShiftMerge<M>>>;
