/*
 * Times a challenger against a reference, for moves and for fills, at one size or over a pool's
 * calls. At one size, time_trials asks for a batch from either side, and both routines are checked
 * once the trials end; a failed check replaces the report with an error. Over a pool,
 * time_pool_pair does the trials, check and report. Every function array holds the reference at 0
 * and the challenger at 1, since the trial's bool is the index.
 */
#include <algorithm>
#include <vector>

#include "bench/memory/copy_blocks.h"
#include "bench/move_set/move_places.h"
#include "bench/move_set/time_move_set.h"
#include "bench/paired/paired_trials.h"
#include "bench/workloads/pool_replay.h"

namespace {

// Bytes of calls a fixed-size timing makes: long enough for the counter's
// cost and step (21 ticks in some virtual machines) to be a small part of
// it, short enough that a spell of the host rarely splits a trial.
constexpr std::uint64_t pair_batch_bytes = std::uint64_t{1} << 18;

std::uint64_t batch_calls(std::uint64_t count)
{
    // 4096 bytes give 64 calls. Above 256 KiB the division gives 0, which is raised to one call; a
    // count of 0 is taken as 1, so it neither divides by zero nor makes more than 262144 calls.
    return std::max<std::uint64_t>(1, pair_batch_bytes / std::max<std::uint64_t>(count, 1));
}

// Ticks of `calls` calls of operation().
template <class Operation>
std::uint64_t time_batch(std::uint64_t calls, Operation &&operation)
{
    const std::uint64_t start = read_timestamp();
    for (std::uint64_t i = 0; i < calls; ++i) {
        // Using the result and clobbering memory keeps the compiler from dropping calls whose
        // stores nothing reads, or merging repeated ones.
        benchmark::DoNotOptimize(operation());
        benchmark::ClobberMemory();
    }
    return read_timestamp() - start;
}

} // namespace

void time_move_pair(benchmark::State &state, const MovePair &pair, const MoveCase &move_case)
{
    const CopyBlocks &blocks = blocks_with_room(move_set_room(move_case.count));
    const MovePlaces places = move_places(blocks, move_case);
    CopyFunction moves[2] = {pair.reference.move, pair.challenger.move};
    // Hides the pointers' values, so that the compiler cannot inline either routine and both are
    // called the same way.
    benchmark::DoNotOptimize(moves);
    const std::uint64_t calls = batch_calls(move_case.count);
    // Lives outside the trials: a batch starts at the places where the previous one stopped,
    // whichever routine made it.
    MovePlaces at = places;
    PairTicks ticks = time_trials(state, [&](bool challenger) {
        const CopyFunction move = moves[challenger];
        return time_batch(calls, [&] {
            void *const moved = move(at.destination, at.source, move_case.count);
            at = next_places(at, move_case);
            return moved;
        });
    });
    // Checked after the last trial, because a check works on the same blocks and would disturb the
    // timings between batches.
    if (!moves_correctly(moves[0], blocks, move_case) || !moves_correctly(moves[1], blocks, move_case)) {
        state.SkipWithError("the blocks do not hold what an exact move leaves");
        return;
    }
    report_pair(state, ticks, pair_label(pair));
}

void time_set_pair(benchmark::State &state, const SetPair &pair, const SetCase &set_case)
{
    const CopyBlocks &blocks = blocks_with_room(move_set_room(set_case.count));
    unsigned char *destination = blocks.destination(set_case.offset);
    SetFunction sets[2] = {pair.reference.set, pair.challenger.set};
    benchmark::DoNotOptimize(sets);
    const std::uint64_t calls = batch_calls(set_case.count);
    PairTicks ticks = time_trials(state, [&](bool challenger) {
        const SetFunction set = sets[challenger];
        // Unlike the moves, each call fills the same bytes again, so no place is carried between
        // calls.
        return time_batch(calls, [&] { return set(destination, fill_value, set_case.count); });
    });
    if (!sets_correctly(sets[0], blocks, set_case, fill_value) || !sets_correctly(sets[1], blocks, set_case, fill_value)) {
        state.SkipWithError("the block does not hold the value, or a byte around it changed");
        return;
    }
    report_pair(state, ticks, pair_label(pair));
}

void time_move_pair_calls(benchmark::State &state, const MovePair &pair, const PoolCalls &work)
{
    CopyFunction moves[2] = {pair.reference.move, pair.challenger.move};
    time_pool_pair(
        state, moves, work,
        [](CopyFunction move, unsigned char *destination, const unsigned char *source, std::uint32_t size) {
            move(destination, source, size);
        },
        copies_correctly, "a destination does not hold its source after the move", pair_label(pair));
}

void time_set_pair_calls(benchmark::State &state, const SetPair &pair, const PoolCalls &work)
{
    SetFunction sets[2] = {pair.reference.set, pair.challenger.set};
    time_pool_pair(
        state, sets, work,
        [](SetFunction set, unsigned char *destination, const unsigned char *, std::uint32_t size) {
            set(destination, fill_value, size);
        },
        sets_correctly_in_pool, "a block does not hold the value after the fill, or a byte around it changed",
        pair_label(pair));
}
