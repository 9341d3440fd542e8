/*
 * Registers one benchmark for each combination of distribution, walk shape, pool level and routine
 * whose calls fit the pool. The calls of a distribution are drawn once and shared by its
 * benchmarks, so routines are compared on the same sequence.
 */
#include "bench/experiments/register_small_copies.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/workloads/copy_sequence.h"
#include "bench/workloads/pool_walk.h"

namespace {

bool fits(const PoolSizes &pools, PoolLevel level, WalkShape shape, std::uint64_t room)
{
    // Testing half against walk_slack first keeps the unsigned subtraction from wrapping. With a
    // half of 16384 and a slack of 4096, steps up to 12288 bytes fit.
    const std::uint64_t half = pool_half_bytes(pools.of(level));
    return half > walk_slack && walk_step(shape, room) <= half - walk_slack;
}

} // namespace

void register_small_copies(const std::vector<ExperimentRoutine> &routines,
                           const std::vector<SizeDistribution> &distributions, const PoolSizes &pools)
{
    for (const SizeDistribution &distribution : distributions) {
        // Each registered benchmark holds a reference, which keeps the calls alive after this
        // function returns.
        auto calls = std::make_shared<const std::vector<CopyCall>>(
            draw_copy_sequence(distribution, copy_sequence_length, copy_sequence_seed));
        for (const WalkShape shape : walk_shapes) {
            for (const PoolLevel level : pool_levels) {
                if (!fits(pools, level, shape, largest_call_room(distribution))) continue;
                for (const ExperimentRoutine &routine : routines) {
                    const std::string name = routine.name + "/distribution:" + distribution.name + "/pool:" +
                                             std::string(pool_level_name(level)) + "/walk:" +
                                             std::string(walk_shape_name(shape));
                    benchmark::RegisterBenchmark(name.c_str(), time_small_copies, routine,
                                                 SmallCopyWork{calls, level, pools.of(level), shape});
                }
            }
        }
    }
}
