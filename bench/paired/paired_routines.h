// The routines the paired family compares: those of the figures, memcpy
// first, as the reference every ratio is taken to.
#pragma once

#include <vector>

#include "bench/copy_routines.h"

// memcpy, fast_copy, fast_copy_tuned (with a tuning plan in the environment),
// REP MOVSB and the 64-byte loop: those among `routines` this processor runs.
// Empty when memcpy or every other routine is missing.
std::vector<CopyRoutine> paired_routines(const std::vector<CopyRoutine> &routines);
