// One pool benchmark: a routine replaying a sequence of calls on the slots of
// a cache-state pool.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/workloads/cache_pool_store.h"
#include "bench/workloads/cache_pools.h"
#include "bench/copy_routines.h"
#include "bench/workloads/copy_sequence.h"

struct PoolCalls {
    std::shared_ptr<const std::vector<CopyCall>> calls; // one iteration replays them all
    PoolLevel level;
    std::uint64_t pool_bytes;
};

// Replays the calls, each on the next slot of the pool, for as many
// iterations as the harness asks, each timed on its own, then reports ticks
// per call and bytes per tick of the median iteration, and calls and bytes
// per second over them all. After the timing, a few of the calls are
// made again into cleared slots: a routine that does not copy reports an
// error instead of a figure.
void time_calls(benchmark::State &state, const CopyRoutine &routine, const PoolCalls &work);

// The calls checked after the timing.
inline constexpr std::size_t checked_calls = 64;

// Makes the first checked_calls of the calls again, each into its slot
// cleared: true when each destination then holds its source.
bool copies_correctly(CopyFunction copy, const std::vector<CopyCall> &calls, const CachePool &pool);
