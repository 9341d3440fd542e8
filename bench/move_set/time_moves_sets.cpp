/*
 * Runs the single-routine benchmarks of moves and fills. A fixed-size benchmark fetches the blocks
 * for its count, times the harness's iterations, then checks the routine with one more call, and
 * reports a rate only if that check passes. The pool benchmarks hand their routine to the replay
 * code shared with the copy family, and fills bring their own check because they have no source to
 * compare with.
 */
#include <algorithm>
#include <cstring>

#include "bench/memory/copy_blocks.h"
#include "bench/move_set/hot_timing.h"
#include "bench/move_set/move_places.h"
#include "bench/move_set/time_move_set.h"
#include "bench/workloads/pool_replay.h"

bool sets_correctly_in_pool(SetFunction set, const std::vector<CopyCall> &calls, const CachePool &pool)
{
    // A new walk, advanced once per call in call order, picks the slots.
    PoolWalk walk(pool.walk.half_bytes());
    const auto expected = static_cast<unsigned char>(fill_value);
    for (std::size_t i = 0; i < std::min(checked_calls, calls.size()); ++i) {
        const CopyCall &call = calls[i];
        unsigned char *slot = pool.destinations + walk.next(call.room);
        // Clearing the whole slot removes what the timed replay or an earlier call left there, so
        // the value can only come from this fill.
        std::memset(slot, 0, call.room);
        set(slot + call.destination_offset, fill_value, call.size);
        for (std::uint32_t j = 0; j < call.room; ++j) {
            // With offset 3, size 5 and room 16, bytes 3 to 7 must hold the value and the other
            // eleven must be zero.
            const bool inside = j >= call.destination_offset && j < call.destination_offset + call.size;
            if (slot[j] != (inside ? expected : 0)) return false;
        }
    }
    return true;
}

void time_move(benchmark::State &state, const MoveRoutine &routine, const MoveCase &move_case)
{
    const CopyBlocks &blocks = blocks_with_room(move_set_room(move_case.count));
    const MovePlaces places = move_places(blocks, move_case);
    // Opaque to the compiler: the call can be neither inlined nor dropped.
    CopyFunction move = routine.move;
    benchmark::DoNotOptimize(move);
    MovePlaces at = places;
    const std::uint64_t ticks = ticks_of_iterations(state, [&] {
        void *const moved = move(at.destination, at.source, move_case.count);
        // Part of the timed loop. For a chain it swaps the two blocks, so the next call loads what
        // this one stored; other cases keep their places.
        at = next_places(at, move_case);
        return moved;
    });
    // The check comes after the timing because it overwrites the destination block. On failure the
    // run is marked as an error and no rate is reported.
    if (!moves_correctly(move, blocks, move_case)) {
        state.SkipWithError("the blocks do not hold what an exact move leaves");
        return;
    }
    report_bytes_per_tick(state, move_case.count, ticks, routine.label);
}

void time_set(benchmark::State &state, const SetRoutine &routine, const SetCase &set_case)
{
    const CopyBlocks &blocks = blocks_with_room(move_set_room(set_case.count));
    unsigned char *destination = blocks.destination(set_case.offset);
    SetFunction set = routine.set;
    benchmark::DoNotOptimize(set);
    const std::uint64_t ticks =
        ticks_of_iterations(state, [&] { return set(destination, fill_value, set_case.count); });
    if (!sets_correctly(set, blocks, set_case, fill_value)) {
        state.SkipWithError("the block does not hold the value, or a byte around it changed");
        return;
    }
    report_bytes_per_tick(state, set_case.count, ticks, routine.label);
}

void time_move_calls(benchmark::State &state, const MoveRoutine &routine, const PoolCalls &work)
{
    // A move routine has the copy form, so the copy family's timing takes it as it is.
    time_calls(state, {routine.name, routine.move, routine.label, {}, 1, UINT64_MAX, nullptr}, work);
}

void time_set_calls(benchmark::State &state, const SetRoutine &routine, const PoolCalls &work)
{
    SetFunction set = routine.set;
    benchmark::DoNotOptimize(set);
    // The first callable makes one fill and ignores the source pointer; the second is the check.
    // Both capture the pointer after it was made opaque, so the compiler cannot see which routine
    // is called.
    time_pool_calls(
        state, work,
        [set](unsigned char *destination, const unsigned char *, std::uint32_t size) { set(destination, fill_value, size); },
        [set](const std::vector<CopyCall> &calls, const CachePool &pool) {
            return sets_correctly_in_pool(set, calls, pool);
        },
        "a block does not hold the value after the fill, or a byte around it changed", routine.label);
}
