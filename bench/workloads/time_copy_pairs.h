// The copy family's pairs in the pools: fast_copy and the C library's memcpy
// replaying the same calls in alternating trials (bench/paired/paired_trials.h),
// so that a mix's figure is a paired ratio with its interval.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/copy_routines.h"
#include "bench/paired/paired_trials.h"
#include "bench/workloads/time_calls.h"

using CopyPair = RoutinePair<CopyRoutine>;

// Counters as every family's pairs: `ratio` (the reference's ticks per
// replay over the challenger's, median over the trials), `ratio_low`,
// `ratio_high`, `trials`, `challenger_ticks`, `reference_ticks`.
void time_copy_pair_calls(benchmark::State &state, const CopyPair &pair, const PoolCalls &work);
