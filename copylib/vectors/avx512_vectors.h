// The 64-byte vectors of move_avx512bw and set_avx512bw (AVX-512F/BW and
// BMI2): the width policy vector_move.h and vector_set.h are written against.
// Fills of up to 64 bytes are one byte-masked store; moves of up to 64 bytes
// one masked load and store, or overlapping pieces when the blocks lie less
// than 64 bytes apart (move_short says why).
//
// The files that include this are compiled with xmm0-15 reserved (GCC's
// -ffixed-xmmN), so every vector lives in zmm16-31: only EVEX instructions
// reach those, the upper halves of ymm0-15 stay clean and no VZEROUPPER is
// needed; and they are caller-saved in the Windows convention as well.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "copylib/vectors/gpr_pieces.h"

#define COPYLIB_AVX512_TARGET gnu::target("avx512f,avx512bw,avx512vl,bmi2")

struct Avx512Vectors {
    using Vector = __m512i;
    static constexpr std::uint64_t size = 64;
    static constexpr std::uint64_t short_limit = 64;
    // Disjoint moves from 32 KiB up to the non-temporal threshold go to REP
    // MOVSB: on AMD Zen 5 it moved such blocks 1.1 to 1.7 times as fast as
    // the 64-byte loop, below 32 KiB the loop was faster (docs/copylib.md).
    static constexpr std::uint64_t disjoint_string_move_from = 32768;

    [[COPYLIB_AVX512_TARGET]] static void load(Vector &v, const unsigned char *p) { v = _mm512_loadu_si512(p); }
    [[COPYLIB_AVX512_TARGET]] static void store(unsigned char *p, const Vector &v) { _mm512_storeu_si512(p, v); }
    [[COPYLIB_AVX512_TARGET]] static void stream(unsigned char *p, const Vector &v)
    {
        _mm512_stream_si512(reinterpret_cast<__m512i *>(p), v);
    }
    [[COPYLIB_AVX512_TARGET]] static __m128i load_16(const unsigned char *p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    }
    [[COPYLIB_AVX512_TARGET]] static void store_16(unsigned char *p, __m128i v)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
    }
    [[COPYLIB_AVX512_TARGET]] static void broadcast(Vector &v, int value) { v = _mm512_set1_epi8(static_cast<char>(value)); }

    // BZHI keeps the low `count` bits of all ones (all 64 for 64).
    [[COPYLIB_AVX512_TARGET]] static __mmask64 mask_of(std::uint64_t count)
    {
        return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
    }
    // count is 0 to 64: one byte-masked load and one byte-masked store, no
    // size branch to mispredict when the sizes vary from call to call. A
    // masked store does not forward to a later load of its bytes, though:
    // blocks less than 64 bytes apart, moved again and again (a buffer
    // shifted by a few bytes), would wait for each store to leave the core.
    // Those take overlapping plain pieces instead (move_short_pieces); the
    // test is one subtraction and a comparison, and calls on blocks apart
    // predict it.
    [[COPYLIB_AVX512_TARGET]] static void move_short(unsigned char *d, const unsigned char *s, std::uint64_t count)
    {
        // d - s + 63, unsigned: below 127 exactly when d - s is -63 to 63.
        if (reinterpret_cast<std::uintptr_t>(d) - reinterpret_cast<std::uintptr_t>(s) + 63 < 127) [[unlikely]] {
            move_short_pieces(d, s, count);
            return;
        }
        const __mmask64 mask = mask_of(count);
        _mm512_mask_storeu_epi8(d, mask, _mm512_maskz_loadu_epi8(mask, s));
    }
    // count is 0 to 64: the first and the last 16 or 32 bytes (16-byte
    // pieces, overlapping in the middle), below 16 through general-purpose
    // registers; all loaded before any is stored.
    [[COPYLIB_AVX512_TARGET]] static void move_short_pieces(unsigned char *d, const unsigned char *s,
                                                            std::uint64_t count)
    {
        if (count > 32) {
            const __m128i first = load_16(s), second = load_16(s + 16);
            const __m128i before_last = load_16(s + count - 32), last = load_16(s + count - 16);
            store_16(d, first);
            store_16(d + 16, second);
            store_16(d + count - 32, before_last);
            store_16(d + count - 16, last);
        } else if (count >= 16) {
            const __m128i first = load_16(s), last = load_16(s + count - 16);
            store_16(d, first);
            store_16(d + count - 16, last);
        } else {
            gpr_pieces::move_below_16(d, s, count);
        }
    }
    // count is 0 to 64.
    [[COPYLIB_AVX512_TARGET]] static void set_short(unsigned char *d, int value, std::uint64_t count)
    {
        _mm512_mask_storeu_epi8(d, mask_of(count), _mm512_set1_epi8(static_cast<char>(value)));
    }
};

#undef COPYLIB_AVX512_TARGET
