/*
 * Turns the routine tables and case lists into registered benchmarks. register_move_set first
 * reads what can fail, then binds the routines, builds the tables from the bound targets, and
 * registers the fixed sizes followed by the pools. A failed read returns before this code has
 * bound or registered anything. Pairs are optional throughout: without one, the single routines
 * are still registered.
 */
#include "bench/move_set/register_move_set.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/move_set/move_set_cases.h"
#include "bench/move_set/move_set_routines.h"
#include "bench/move_set/time_move_set.h"
#include "bench/workloads/pool_registration.h"
#include "bench/workloads/workload_distributions.h"
#include "bench/workloads/workload_pool_sizes.h"
#include "copylib/copylib.h"
#include "copylib/move/move_names.h"
#include "copylib/set/set_names.h"

namespace {

// Binds fast_move and fast_set before anything is timed or named, and
// states in the context what they were bound to.
void bind_move_and_set()
{
    unsigned char bytes[2] = {0, 0};
    // fast_copy is called as well because chain_copy_routines takes its label from fast_copy's
    // target. Two bytes suffice, one for each side of a one-byte call.
    fast_copy(bytes, bytes + 1, 1);
    fast_move(bytes, bytes + 1, 1);
    fast_set(bytes, 0, 1);
    benchmark::AddCustomContext("copylib_fast_move_routine", move_routine_name(get_fast_move_target()));
    benchmark::AddCustomContext("copylib_fast_set_routine", set_routine_name(get_fast_set_target()));
}

// Chain cases pass for a forward-only routine although their first move goes up, because the two
// blocks never overlap.
bool valid_move(const MoveRoutine &routine, const MoveCase &move_case)
{
    return routine.moves_backward || move_case.direction != MoveDirection::backward;
}

void register_move_case(const std::vector<MoveRoutine> &moves, const std::optional<MovePair> &pair,
                        const MoveCase &move_case)
{
    const std::string name = move_case_name(move_case);
    for (const MoveRoutine &routine : moves) {
        if (!valid_move(routine, move_case)) continue;
        // The harness keeps its own copies of the name, routine and case, so the locals here may
        // go out of scope before the benchmarks run.
        benchmark::RegisterBenchmark((routine.name + "/" + name).c_str(), time_move, routine, move_case);
    }
    // The pair does not go through valid_move. That holds because fast_move and memmove both move
    // backward, and the copy pair is passed in for chain cases alone.
    if (pair) benchmark::RegisterBenchmark((pair->name + "/" + name).c_str(), time_move_pair, *pair, move_case);
}

// Grouped by count, then case, then routine, the pair last: the routines of
// one case run side by side on the same blocks, allocated once per count.
// The chain cases time the copies too: the same price of a store to the
// load after it, paid by fast_copy as by fast_move.
void register_fixed_sizes(const std::vector<MoveRoutine> &moves, const std::optional<MovePair> &move_pair,
                          const std::vector<SetRoutine> &sets, const std::optional<SetPair> &set_pair)
{
    const std::vector<MoveRoutine> copies = chain_copy_routines();
    const std::optional<MovePair> copy_pair = routine_pair(copies, "fast_copy", "memcpy");
    // At count 4096, fast_move and memmove get eight cases each and move_movsb five: disjoint,
    // three forward and the chain.
    for (const std::uint64_t count : move_set_counts()) {
        for (const MoveCase &move_case : move_cases(count)) {
            register_move_case(moves, move_pair, move_case);
            // The copies must stay behind this test: in the forward and backward cases the blocks
            // may overlap, which a copy does not allow.
            if (move_case.direction == MoveDirection::chain) register_move_case(copies, copy_pair, move_case);
        }
        // Fills come after the moves of the same count and ask for the same room, so they reuse
        // the blocks already allocated.
        for (const std::uint64_t offset : set_offsets) {
            const SetCase set_case{count, offset};
            const std::string name = set_case_name(set_case);
            for (const SetRoutine &routine : sets) {
                benchmark::RegisterBenchmark((routine.name + "/" + name).c_str(), time_set, routine, set_case);
            }
            if (set_pair) {
                benchmark::RegisterBenchmark((set_pair->name + "/" + name).c_str(), time_set_pair, *set_pair, set_case);
            }
        }
    }
}

// One body serves moves and fills. Time takes a single routine and TimePair a pair, so the two
// callables must match the Routine type.
template <class Routine, class Time, class TimePair>
void register_pools(const std::vector<Routine> &routines, const std::optional<RoutinePair<Routine>> &pair,
                    const std::vector<SizeDistribution> &distributions, const PoolSizes &pools, Time time,
                    TimePair time_pair)
{
    register_distribution_replays(routines, distributions, pools, time);
    // The pair is wrapped in a vector of one to go through the same registration as the routines.
    // Size batches are registered for single routines, not for the pair.
    if (pair) register_distribution_replays(std::vector{*pair}, distributions, pools, time_pair);
    register_size_batches(routines, pools, time);
}

} // namespace

bool register_move_set(const WorkloadOptions &workload_options, const MoveSetOptions &options)
{
    const std::optional<PoolSizes> pools = workload_pool_sizes(workload_options);
    if (!pools) return false;
    const std::string shipped = COPY_SUITE_DISTRIBUTIONS;
    // Both families are read before either result is tested, so a fault in the move distributions
    // does not hide one in the fill distributions.
    const auto move_distributions = family_distributions(
        {shipped + "/move", "move_distribution_", "move distribution"}, options.move_distribution_paths);
    const auto set_distributions = family_distributions({shipped + "/set", "set_distribution_", "set distribution"},
                                                        options.set_distribution_paths);
    if (!move_distributions || !set_distributions) return false;

    // Must come before the tables are built: their labels are read from the bound targets at that
    // moment.
    bind_move_and_set();
    const std::vector<MoveRoutine> moves = move_routines();
    const std::vector<SetRoutine> sets = set_routines();
    const std::optional<MovePair> move_pair = routine_pair(moves, "fast_move", "memmove");
    const std::optional<SetPair> set_pair = routine_pair(sets, "fast_set", "memset");
    register_fixed_sizes(moves, move_pair, sets, set_pair);
    register_pools(moves, move_pair, *move_distributions, *pools, time_move_calls, time_move_pair_calls);
    register_pools(sets, set_pair, *set_distributions, *pools, time_set_calls, time_set_pair_calls);
    return true;
}
