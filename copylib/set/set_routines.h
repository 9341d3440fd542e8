/* The routines behind fast_set, callable directly by tests and benchmarks.
 * Each needs the instruction set in its name; the caller checks the
 * processor first. All take the SetFunction form and return destination. */
#ifndef COPYLIB_SET_ROUTINES_H
#define COPYLIB_SET_ROUTINES_H

#include <stdint.h>

#include "copylib/set_function.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 16-byte stores; blocks below 16 bytes through general-purpose registers. */
void *set_sse2(void *destination, int value, uint64_t count);
/* 32-byte stores. Needs AVX. */
void *set_avx(void *destination, int value, uint64_t count);
/* 64-byte stores, one byte-masked store up to 64 bytes. Needs AVX-512BW and
 * BMI2. */
void *set_avx512bw(void *destination, int value, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
