/* The copy variants behind fast_copy, callable directly by tests and
 * benchmarks. Each needs the instruction set in its name; the caller checks
 * the processor first (instruction_set_level, CPUID). All take the
 * CopyFunction form and return destination. */
#ifndef COPYLIB_VARIANTS_H
#define COPYLIB_VARIANTS_H

#include <stdint.h>

#include "copylib/copy_function.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Blocks of 0 to 63 bytes, any alignment; SSE2 moves only. */
void *copy_short(void *destination, const void *source, uint64_t count);

/* Aligned 16-byte loads and stores only, one merge routine per source offset. */
void *copy_sse2(void *destination, const void *source, uint64_t count);
/* As copy_sse2, merging with PALIGNR. Needs SSSE3. */
void *copy_ssse3(void *destination, const void *source, uint64_t count);
/* Unaligned 16-byte loads, aligned stores. */
void *copy_sse2_unaligned(void *destination, const void *source, uint64_t count);
/* Unaligned 32-byte loads, aligned stores. Needs AVX. */
void *copy_avx(void *destination, const void *source, uint64_t count);
/* 64-byte moves. Needs AVX-512F. */
void *copy_avx512f(void *destination, const void *source, uint64_t count);
/* 64-byte moves, byte-masked below 65 bytes. Needs AVX-512BW and BMI2. */
void *copy_avx512bw(void *destination, const void *source, uint64_t count);

/* REP MOVSB over the whole block: the processor's string move. Baseline. */
void *copy_string_move(void *destination, const void *source, uint64_t count);

/* The medium path: overlapping vector moves at both ends, an unrolled loop of
 * aligned stores between; ordinary stores only, whatever the count. Designed
 * for about 129 bytes to a few KiB; exact at every count (copy_short below
 * 64 bytes). copy_medium_avx512 moves 64 bytes at a time and needs
 * AVX-512F; copy_medium_avx moves 32 and needs AVX. */
void *copy_medium_avx512(void *destination, const void *source, uint64_t count);
void *copy_medium_avx(void *destination, const void *source, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
