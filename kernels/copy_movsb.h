#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// REP MOVSB over the whole block: how fast the processor's string move is,
// with no software strategy around it. Returns destination.
void *copy_movsb(void *destination, const void *source, uint64_t count);

#ifdef __cplusplus
}
#endif
