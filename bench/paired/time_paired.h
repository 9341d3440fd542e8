// One benchmark of the paired family: the routines of the figures at one
// size and offset pair, compared in many short trials by measure/'s
// comparison engine (each trial times every routine once, in a shuffled
// order). Reports as counters each routine's median ratio to memcpy over the
// trials and its 95% interval (`fast_copy/memcpy`, `fast_copy/memcpy_low`,
// `fast_copy/memcpy_high`, ...), fast_copy against the best of memcpy,
// REP MOVSB and the loop (`fast_copy/best`), the tuned binding against the
// untuned one (`fast_copy_tuned/fast_copy`) and against the routine its
// route ends in, called directly (`tuned_route/memcpy`,
// `fast_copy_tuned/tuned_route`) when a plan is in the environment, and
// `trials`. Fails the run if a routine does not copy.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/copy_routines.h"
#include "bench/offsets/copy_cases.h"

// At most this long per benchmark, unless the engine's minimum number of
// trials takes longer (a size beyond the caches, where one copy takes tens of
// milliseconds).
inline constexpr double paired_budget_seconds = 0.5;

// `routines`: memcpy first (see paired_routines.h).
void time_paired(benchmark::State &state, const std::vector<CopyRoutine> &routines, const CopyCase &copy_case);
