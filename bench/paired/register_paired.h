// Registers the paired family: paired/size:N/dst:D/src:S, one benchmark per
// size and offset pair of the offset family, each comparing the routines of
// the figures side by side in shuffled trials (time_paired.h).
#pragma once

#include <vector>

#include "bench/copy_routines.h"

// Nothing when memcpy or all the others are missing. Each benchmark runs
// once, whatever --benchmark_repetitions says: its trials are its
// repetitions, and its interval says what they agree on.
void register_paired_copies(const std::vector<CopyRoutine> &routines);
