#include "bench/workloads/register_workloads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "bench/workloads/cache_pools.h"
#include "bench/workloads/copy_sequence.h"
#include "bench/workloads/pool_walk.h"
#include "bench/workloads/time_calls.h"
#include "bench/workloads/workload_distributions.h"
#include "bench/workloads/workload_pool_sizes.h"

namespace {

constexpr unsigned smallest_pool_size_power = 12; // 4 KiB
constexpr unsigned largest_pool_size_power = 26;  // 64 MiB
constexpr std::uint64_t page_size = 4096;
// Copies of one size per iteration: an iteration is timed on its own, and
// reading the counter must cost little beside it.
constexpr std::uint64_t batch_bytes = std::uint64_t{1} << 20;

// A copy of any size at any offsets: the routines a replay can call.
bool takes_any_call(const CopyRoutine &routine)
{
    return routine.runs_on_this_processor() && routine.alignment == 1 &&
           routine.count_limit == std::numeric_limits<std::uint64_t>::max();
}

// A slot of the pool's half holds the largest call.
bool fits(const PoolSizes &pools, PoolLevel level, std::uint64_t room)
{
    return room <= pool_half_bytes(pools.of(level));
}

void add_pool_context(const PoolSizes &pools)
{
    for (const PoolLevel level : pool_levels) {
        const std::uint64_t bytes = pools.of(level);
        benchmark::AddCustomContext("pool_" + std::string(pool_level_name(level)),
                                    bytes ? std::to_string(bytes)
                                          : "none: no cache size for this level (give --cache_sizes)");
    }
    benchmark::AddCustomContext("pool_sizes_source",
                                pools.source + "; L1, L2, LLC: half that cache; cold: twice the outermost, "
                                               "at least 1 GiB");
}

void register_pool_benchmark(const CopyRoutine &routine, const std::string &name, const PoolCalls &work)
{
    benchmark::RegisterBenchmark(name.c_str(), time_calls, routine, work);
}

// Grouped by distribution, then pool, then routine: the routines of one
// distribution and pool run side by side.
void register_distributions(const std::vector<CopyRoutine> &routines,
                            const std::vector<SizeDistribution> &distributions, const PoolSizes &pools)
{
    for (const SizeDistribution &distribution : distributions) {
        auto calls = std::make_shared<const std::vector<CopyCall>>(
            draw_copy_sequence(distribution, copy_sequence_length, copy_sequence_seed));
        for (const PoolLevel level : pool_levels) {
            if (!fits(pools, level, largest_call_room(distribution))) continue;
            for (const CopyRoutine &routine : routines) {
                const std::string name = routine.name + "/distribution:" + distribution.name + "/pool:" +
                                         std::string(pool_level_name(level));
                register_pool_benchmark(routine, name, {calls, level, pools.of(level)});
            }
        }
    }
}

void register_sizes(const std::vector<CopyRoutine> &routines, const PoolSizes &pools)
{
    for (unsigned power = smallest_pool_size_power; power <= largest_pool_size_power; power += 2) {
        const std::uint32_t size = std::uint32_t{1} << power;
        const std::uint32_t room = (size + page_size - 1) / page_size * page_size;
        auto calls = std::make_shared<const std::vector<CopyCall>>(std::max<std::uint64_t>(1, batch_bytes / size),
                                                                   CopyCall{size, room, 0, 0});
        for (const PoolLevel level : pool_levels) {
            if (!fits(pools, level, room)) continue;
            for (const CopyRoutine &routine : routines) {
                const std::string name = routine.name + "/size:" + std::to_string(size) + "/pool:" +
                                         std::string(pool_level_name(level));
                register_pool_benchmark(routine, name, {calls, level, pools.of(level)});
            }
        }
    }
}

} // namespace

bool register_workloads(const std::vector<CopyRoutine> &all_routines, const WorkloadOptions &options)
{
    const std::optional<PoolSizes> pools = workload_pool_sizes(options);
    if (!pools) return false;
    const std::optional<std::vector<SizeDistribution>> distributions = workload_distributions(options);
    if (!distributions) return false;

    std::vector<CopyRoutine> routines;
    for (const CopyRoutine &routine : all_routines) {
        if (takes_any_call(routine)) routines.push_back(routine);
    }
    add_pool_context(*pools);
    register_distributions(routines, *distributions, *pools);
    register_sizes(routines, *pools);
    return true;
}
