// The move and fill families' benchmarks: each routine on a hot fixed-size
// case, each routine replaying calls in a pool, and a routine paired with
// the C library's in alternating trials.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench/move_set/move_set_cases.h"
#include "bench/move_set/move_set_routines.h"
#include "bench/paired/paired_trials.h"
#include "bench/workloads/time_calls.h"

// The fills' value: not zero, as some processors store zeros over zeros
// faster, and the checks must see that the routine wrote.
inline constexpr int fill_value = 0x5a;

// The same move or fill on the same blocks for as many iterations as the
// harness asks, timed as a whole: bytes per tick. Fails the run when the
// routine does not move or fill exactly.
void time_move(benchmark::State &state, const MoveRoutine &routine, const MoveCase &move_case);
void time_set(benchmark::State &state, const SetRoutine &routine, const SetCase &set_case);

// Calls replayed on the slots of a pool, as the copy family's time_calls:
// disjoint moves; fills of the destination slots.
void time_move_calls(benchmark::State &state, const MoveRoutine &routine, const PoolCalls &work);
void time_set_calls(benchmark::State &state, const SetRoutine &routine, const PoolCalls &work);

// Makes the first checked_calls of the calls again into cleared slots: true
// when each block then holds the value and the rest of its slot is zero.
bool sets_correctly_in_pool(SetFunction set, const std::vector<CopyCall> &calls, const CachePool &pool);

// A routine and the C library's, timed in alternation (paired_trials.h):
// each iteration is a trial that times each once, the first one changing
// from trial to trial.
using MovePair = RoutinePair<MoveRoutine>;
using SetPair = RoutinePair<SetRoutine>;

// Counters: `ratio`, the median over the trials of the reference's ticks
// over the challenger's (above 1: the challenger is faster), `ratio_low` and
// `ratio_high`, its 95% interval, `trials`, and each side's median ticks per
// timing. A fixed-size timing is a batch of calls of about 256 KiB, or one.
void time_move_pair(benchmark::State &state, const MovePair &pair, const MoveCase &move_case);
void time_set_pair(benchmark::State &state, const SetPair &pair, const SetCase &set_case);
// A pool timing is one replay of the calls.
void time_move_pair_calls(benchmark::State &state, const MovePair &pair, const PoolCalls &work);
void time_set_pair_calls(benchmark::State &state, const SetPair &pair, const PoolCalls &work);
