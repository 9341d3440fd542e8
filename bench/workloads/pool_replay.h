// One replay of a sequence of calls on the slots of a cache-state pool, and
// the pool benchmark built on it: the shape the copy, move and fill families
// share. What a call does with its slot is the family's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/workloads/cache_pool_store.h"
#include "bench/workloads/copy_sequence.h"
#include "bench/workloads/median_ticks.h"
#include "bench/workloads/time_calls.h"
#include "driver/read_timestamp.h"

// Ticks of one replay: each call made on the next slot of the walk, as
// call(destination, source, size).
template <class Call>
std::uint64_t replay_calls(const std::vector<CopyCall> &calls, const CachePool &pool, PoolWalk &walk, Call &&call)
{
    const std::uint64_t start = read_timestamp();
    for (const CopyCall &copy_call : calls) {
        const std::uint64_t slot = walk.next(copy_call.room);
        call(pool.destinations + slot + copy_call.destination_offset, pool.sources + slot + copy_call.source_offset,
             copy_call.size);
    }
    benchmark::ClobberMemory();
    return read_timestamp() - start;
}

// Replays the calls for as many iterations as the harness asks, each timed
// on its own, then asks correct(calls, pool) whether the calls did their
// work (`fault` is the error otherwise) and reports ticks per call and bytes
// per tick of the median iteration, calls and bytes per second over them all.
template <class Call, class Correct>
void time_pool_calls(benchmark::State &state, const PoolCalls &work, Call &&call, Correct &&correct,
                     const char *fault, const std::string &label)
{
    const CachePool pool = cache_pool(work.level, work.pool_bytes);
    const std::vector<CopyCall> &calls = *work.calls;
    PoolWalk walk = pool.walk;
    std::vector<std::uint64_t> iteration_ticks;
    iteration_ticks.reserve(static_cast<std::size_t>(state.max_iterations));

    for (auto _ : state) {
        iteration_ticks.push_back(replay_calls(calls, pool, walk, call));
    }
    pool.walk = walk;

    if (!correct(calls, pool)) {
        state.SkipWithError(fault);
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double calls_per_iteration = static_cast<double>(calls.size());
    const double bytes_per_iteration = static_cast<double>(bytes_copied(calls));
    const double ticks = static_cast<double>(median_ticks(iteration_ticks));
    state.SetBytesProcessed(static_cast<std::int64_t>(iterations * bytes_per_iteration));
    state.counters["ticks_per_call"] = ticks / calls_per_iteration;
    state.counters["bytes_per_tick"] = bytes_per_iteration / ticks;
    state.counters["calls_per_second"] =
        benchmark::Counter(iterations * calls_per_iteration, benchmark::Counter::kIsRate);
    state.SetLabel(label);
}
