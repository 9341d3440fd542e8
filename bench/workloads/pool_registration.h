// Registers a family's pool benchmarks: ROUTINE/distribution:NAME/pool:LEVEL
// replays calls drawn from a size distribution, ROUTINE/size:N/pool:LEVEL
// makes calls of one size, each in the cache-state pools its calls fit. The
// copy, move and fill families share it; `time` is the family's timing,
// called as time(state, routine, work).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/workloads/cache_pools.h"
#include "bench/workloads/copy_sequence.h"
#include "bench/workloads/pool_walk.h"
#include "bench/workloads/size_distribution.h"
#include "bench/workloads/time_calls.h"

inline constexpr unsigned smallest_pool_size_power = 12; // 4 KiB
inline constexpr unsigned largest_pool_size_power = 26;  // 64 MiB
// Calls of one size per iteration: an iteration is timed on its own, and
// reading the counter must cost little beside it.
inline constexpr std::uint64_t pool_batch_bytes = std::uint64_t{1} << 20;

// A slot of the pool's half holds the largest call.
inline bool fits_pool(const PoolSizes &pools, PoolLevel level, std::uint64_t room)
{
    return room <= pool_half_bytes(pools.of(level));
}

// Grouped by distribution, then pool, then routine: the routines of one
// distribution and pool run side by side.
template <class Routine, class Time>
void register_distribution_replays(const std::vector<Routine> &routines,
                                   const std::vector<SizeDistribution> &distributions, const PoolSizes &pools,
                                   Time time)
{
    for (const SizeDistribution &distribution : distributions) {
        auto calls = std::make_shared<const std::vector<CopyCall>>(
            draw_copy_sequence(distribution, copy_sequence_length, copy_sequence_seed));
        for (const PoolLevel level : pool_levels) {
            if (!fits_pool(pools, level, largest_call_room(distribution))) continue;
            for (const Routine &routine : routines) {
                const std::string name = routine.name + "/distribution:" + distribution.name + "/pool:" +
                                         std::string(pool_level_name(level));
                benchmark::RegisterBenchmark(name.c_str(), time, routine, PoolCalls{calls, level, pools.of(level)});
            }
        }
    }
}

// 4 KiB to 64 MiB, the powers of four, both blocks page-aligned.
template <class Routine, class Time>
void register_size_batches(const std::vector<Routine> &routines, const PoolSizes &pools, Time time)
{
    constexpr std::uint64_t page_size = 4096;
    for (unsigned power = smallest_pool_size_power; power <= largest_pool_size_power; power += 2) {
        const std::uint32_t size = std::uint32_t{1} << power;
        const std::uint32_t room = (size + page_size - 1) / page_size * page_size;
        auto calls = std::make_shared<const std::vector<CopyCall>>(std::max<std::uint64_t>(1, pool_batch_bytes / size),
                                                                   CopyCall{size, room, 0, 0});
        for (const PoolLevel level : pool_levels) {
            if (!fits_pool(pools, level, room)) continue;
            for (const Routine &routine : routines) {
                const std::string name = routine.name + "/size:" + std::to_string(size) + "/pool:" +
                                         std::string(pool_level_name(level));
                benchmark::RegisterBenchmark(name.c_str(), time, routine, PoolCalls{calls, level, pools.of(level)});
            }
        }
    }
}
