// The hot fixed-size benchmarks' shape, shared by moves and fills: the same
// call on the same blocks for as many iterations as the harness asks, timed
// as a whole with the time-stamp counter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "driver/read_timestamp.h"

// Ticks of all the iterations of operation().
template <class Operation>
std::uint64_t ticks_of_iterations(benchmark::State &state, Operation &&operation)
{
    const std::uint64_t start = read_timestamp();
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation());
        benchmark::ClobberMemory();
    }
    return read_timestamp() - start;
}

// bytes_per_second and bytes_per_tick of `count` bytes per iteration.
inline void report_bytes_per_tick(benchmark::State &state, std::uint64_t count, std::uint64_t ticks,
                                  const std::string &label)
{
    const double bytes = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["bytes_per_tick"] = bytes / static_cast<double>(ticks == 0 ? 1 : ticks);
    state.SetLabel(label);
}
