// The compare family's benchmarks: each routine on a hot fixed-size case,
// each routine replaying calls in a cache-state pool, and copylib's routine
// paired with the C library's in alternating trials.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/compare/compare_calls.h"
#include "bench/compare/compare_places.h"
#include "bench/compare/compare_routines.h"
#include "bench/workloads/cache_pools.h"

struct CompareCase {
    std::uint32_t count;
    DifferencePlace place;
};

struct ComparePoolCalls {
    std::shared_ptr<const std::vector<CompareCall>> calls;
    PoolLevel level;
    std::uint64_t pool_bytes;
    std::uint64_t largest_room; // of any call the distribution can give
};

struct ComparePair {
    std::string name; // CHALLENGER_vs_REFERENCE
    CompareRoutine challenger;
    CompareRoutine reference;
};

// The same call on the same blocks, in batches of about 256 KiB of compared
// bytes (at least one call), each batch timed: ticks per call and bytes per
// tick of the median batch. Fails the run when the routine answers wrongly.
void time_compare(benchmark::State &state, const CompareRoutine &routine, const CompareCase &compare_case);

// One replay per iteration: the calls of one window of the sequence, laid
// out one after another over the pool's halves and prepared (in the cold
// pool then flushed from the caches) before the replay is timed. Ticks per
// call and bytes per tick of the median replay.
void time_compare_calls(benchmark::State &state, const CompareRoutine &routine, const ComparePoolCalls &work);

// Trials: each iteration times the challenger and the reference once each,
// on the same batch or window, who goes first alternating. Counters `ratio`
// (the median over the trials of the reference's ticks over the
// challenger's: above 1, the challenger is faster), `ratio_low` and
// `ratio_high` (its 95% interval by the comparison engine), `trials`, and
// each side's median ticks.
void time_compare_pair(benchmark::State &state, const ComparePair &pair, const CompareCase &compare_case);
void time_compare_pair_calls(benchmark::State &state, const ComparePair &pair, const ComparePoolCalls &work);
