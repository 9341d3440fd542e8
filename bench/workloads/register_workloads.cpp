/*
 * Registers the pool benchmarks for the copy routines that can make any call. Pool sizes and
 * distributions are worked out first, since either can fail; then the context is stated and the
 * replays, the paired replays and the one-size batches are registered from the same filtered
 * routines and pool sizes.
 */
#include "bench/workloads/register_workloads.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <optional>
#include <string>

#include "bench/workloads/cache_pools.h"
#include "bench/workloads/pool_registration.h"
#include "bench/workloads/time_calls.h"
#include "bench/workloads/time_copy_pairs.h"
#include "bench/workloads/workload_distributions.h"
#include "bench/workloads/workload_pool_sizes.h"

namespace {

// A copy of any size at any offsets: the routines a replay can call.
bool takes_any_call(const CopyRoutine &routine)
{
    // Replays draw offsets from 0 to 63, so a routine that needs alignment cannot serve them; it
    // is left out of the page-aligned size batches too.
    return routine.runs_on_this_processor() && routine.alignment == 1 &&
           routine.count_limit == std::numeric_limits<std::uint64_t>::max();
}

void add_pool_context(const PoolSizes &pools)
{
    for (const PoolLevel level : pool_levels) {
        const std::uint64_t bytes = pools.of(level);
        // A level of 0 bytes is stated as well, to explain why its benchmarks are absent.
        benchmark::AddCustomContext("pool_" + std::string(pool_level_name(level)),
                                    bytes ? std::to_string(bytes)
                                          : "none: no cache size for this level (give --cache_sizes)");
    }
    benchmark::AddCustomContext("pool_sizes_source",
                                pools.source + "; L1, L2, LLC: half that cache; cold: twice the outermost, "
                                               "at least 1 GiB");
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
    register_distribution_replays(routines, *distributions, *pools, time_calls);
    // The mixes' figure for fast_copy: paired with memcpy, trial by trial.
    if (const std::optional<CopyPair> pair = routine_pair(routines, "fast_copy", "memcpy")) {
        // The fixed seed draws the same calls again, so the pair replays what the single routines
        // did.
        register_distribution_replays(std::vector{*pair}, *distributions, *pools, time_copy_pair_calls);
    }
    // Needs no distribution. With a 32 MiB outermost cache the LLC pool is 16 MiB and its half 8
    // MiB, so sizes up to 4 MiB run there and 16 MiB is skipped.
    register_size_batches(routines, *pools, time_calls);
    return true;
}
