#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// REP STOSB over the whole block: how fast the processor's string store
// fills memory, with no software strategy around it. Stores the low byte of
// value; returns destination.
void *set_stosb(void *destination, int value, uint64_t count);

#ifdef __cplusplus
}
#endif
