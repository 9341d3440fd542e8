// The aligned vector loads and stores that the copy routines are designed
// around, with the intrinsics' signatures.
//
// Debian's MinGW-w64 compiler encodes every aligned move it generates in the
// unaligned form (its work-around for stack slots it cannot align), which
// would quietly turn these routines into unaligned-move routines. In Windows
// builds the moves are therefore written in assembly; elsewhere they are the
// intrinsics, which leave the compiler its full freedom. "%v" makes the
// 128-bit moves VEX-encoded where they are inlined into AVX code, as the
// compiler's own would be.
#pragma once

#include <immintrin.h>

namespace aligned_moves {

#ifdef _WIN32

[[gnu::always_inline]] inline __m128i load_si128(const __m128i *p)
{
    __m128i v;
    asm("%vmovdqa %1, %0" : "=x"(v) : "m"(*p));
    return v;
}

[[gnu::always_inline]] inline __m128 load_ps(const float *p)
{
    __m128 v;
    asm("%vmovaps %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const __m128 *>(p)));
    return v;
}

[[gnu::always_inline]] inline void store_ps(float *p, __m128 v)
{
    asm("%vmovaps %1, %0" : "=m"(*reinterpret_cast<__m128 *>(p)) : "x"(v));
}

[[gnu::target("avx"), gnu::always_inline]] inline void store256_ps(float *p, __m256 v)
{
    asm("vmovaps %1, %0" : "=m"(*reinterpret_cast<__m256 *>(p)) : "x"(v));
}

#else

[[gnu::always_inline]] inline __m128i load_si128(const __m128i *p) { return _mm_load_si128(p); }
[[gnu::always_inline]] inline __m128 load_ps(const float *p) { return _mm_load_ps(p); }
[[gnu::always_inline]] inline void store_ps(float *p, __m128 v) { _mm_store_ps(p, v); }
[[gnu::target("avx"), gnu::always_inline]] inline void store256_ps(float *p, __m256 v) { _mm256_store_ps(p, v); }

#endif

} // namespace aligned_moves
