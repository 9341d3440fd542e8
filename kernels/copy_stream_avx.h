#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A fixed AVX loop: aligned 32-byte loads, non-temporal 32-byte stores,
// 64 bytes per step, then SFENCE. Moves 64 x max(1, (count + 32) / 64) bytes:
// count taken to the nearest multiple of 64, halves upward, at least 64.
// Needs AVX and 32-byte aligned blocks with room for the bytes it moves.
// Returns destination.
void *copy_stream_avx(void *destination, const void *source, uint64_t count);

#ifdef __cplusplus
}
#endif
