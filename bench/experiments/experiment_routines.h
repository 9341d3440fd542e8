// The routines the experiment compares: the C library's memcpy, the two
// AVX-512 variants as users meet them, and the isolating short-copy moves.
#pragma once

#include <vector>

#include "bench/experiments/time_small_copies.h"

// The instruction-set level every routine of the list needs.
inline constexpr int small_copy_experiment_level = 16;

// Call only where instruction_set_level() reaches small_copy_experiment_level.
std::vector<ExperimentRoutine> experiment_routines();
