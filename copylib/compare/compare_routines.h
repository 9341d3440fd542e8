/* The routines behind fast_compare and fast_differ, callable directly by
 * tests and benchmarks. Each needs the instruction set in its name; the
 * caller checks the processor first. All take the CompareFunction form and
 * read only bytes of the two blocks (and of the aligned 16-byte units those
 * bytes lie in). */
#ifndef COPYLIB_COMPARE_ROUTINES_H
#define COPYLIB_COMPARE_ROUTINES_H

#include <stdint.h>

#include "copylib/compare_function.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The difference of the first differing bytes as unsigned char (first minus
 * second), 0 when the blocks are equal. */
/* 16-byte compares; blocks below 16 bytes through general-purpose registers. */
int compare_sse2(const void *first, const void *second, uint64_t count);
/* 32-byte equality tests, 16-byte compares to find the byte. Needs AVX. */
int compare_avx(const void *first, const void *second, uint64_t count);
/* 64-byte compares, one pair of byte-masked loads up to 64 bytes. Needs
 * AVX-512BW and BMI2. */
int compare_avx512bw(const void *first, const void *second, uint64_t count);

/* 0 when the blocks are equal, otherwise not 0; the widths as above. */
int differ_sse2(const void *first, const void *second, uint64_t count);
int differ_avx(const void *first, const void *second, uint64_t count);
int differ_avx512bw(const void *first, const void *second, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
