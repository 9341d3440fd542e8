/* The routines behind fast_move, callable directly by tests and benchmarks.
 * Each needs the instruction set in its name; the caller checks the
 * processor first. All take the CopyFunction form, accept blocks that
 * overlap in either direction, and return destination. */
#ifndef COPYLIB_MOVE_ROUTINES_H
#define COPYLIB_MOVE_ROUTINES_H

#include <stdint.h>

#include "copylib/copy_function.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 16-byte moves; blocks below 16 bytes through general-purpose registers. */
void *move_sse2(void *destination, const void *source, uint64_t count);
/* 32-byte moves. Needs AVX. */
void *move_avx(void *destination, const void *source, uint64_t count);
/* 64-byte moves, one byte-masked move up to 64 bytes. Needs AVX-512BW and
 * BMI2. */
void *move_avx512bw(void *destination, const void *source, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
