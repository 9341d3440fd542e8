// fast_move and every move routine this processor runs against a byte loop
// on a copy of the source block, both blocks in one region between guard
// pages: every direction (the destination below the source, above it, or
// the same block) and distance (overlapping by all but one byte down to not
// at all), at every alignment, next to either guard page.
//
// The choices that pick a class of inputs come first, each at a fixed place,
// so that inputs of a few bytes (past its end an input reads as zeros) still
// vary all of them:
//   byte 0       the routine
//   byte 1       the blocks' placement: the lower one's alignment, and whether
//                the upper one ends next to the guard page above
//   byte 2       the direction and the kind of distance
//   bytes 3, 4   the distance's value
//   bytes 5-8    the count: its kind, then up to three bytes of value
//   bytes 9-     the non-temporal threshold
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/move/move_names.h"
#include "fuzz/family_counts.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/guarded_copy_blocks.h"
#include "fuzz/guarded_pattern_region.h"
#include "fuzz/threshold_choice.h"

namespace {

constexpr std::size_t largest_count = 320 * 1024;
// Disjoint blocks up to two pages apart: the distances whose page offsets a
// forward or backward loop may test for aliasing.
constexpr std::size_t largest_gap = 8192;
constexpr std::size_t every_alignment_up_to = 4096;

struct MoveRoutine {
    const char *name;
    CopyFunction move;
};

std::vector<MoveRoutine> routines_this_processor_runs()
{
    std::vector<MoveRoutine> routines{{"fast_move", fast_move}};
    const std::int32_t level = instruction_set_level();
    for (const RoutineEntry<CopyFunction> &entry : move_routine_entries()) {
        if (level >= entry.minimum_level) routines.push_back({entry.name, entry.routine});
    }
    return routines;
}

enum class Direction { down, up }; // the destination below the source, or above it

// The distance between the blocks' starts: 0 (the same block), within a
// vector or a few, around the count (overlapping by a few bytes, or just
// apart), or anywhere up to two pages apart.
std::size_t choose_distance(std::uint8_t kind, FuzzInput &value, std::size_t count)
{
    switch (kind % 5) {
    case 0: return 0;
    case 1: return 1 + value.byte() % 64;
    case 2: return value.below(513);
    case 3: return around(count, value, count + largest_gap);
    default: return value.below(count + largest_gap + 1);
    }
}

GuardedPatternRegion &region()
{
    // Both blocks and the gap between them, at any alignment.
    static GuardedPatternRegion region(2 * largest_count + largest_gap + 128, largest_count);
    return region;
}

// The blocks' offsets for this placement: the lower block at the span's
// start, the upper one `distance` above it.
std::pair<std::size_t, std::size_t> destination_and_source(BlockPlacement placement, Direction direction,
                                                           std::size_t distance, std::size_t count)
{
    const std::size_t lower = placed_start(region().size(), count + distance, placement);
    return direction == Direction::down ? std::pair{lower, lower + distance} : std::pair{lower + distance, lower};
}

} // namespace

int fuzz_move(const std::uint8_t *data, std::size_t size)
{
    static const std::vector<MoveRoutine> routines = routines_this_processor_runs();
    FuzzInput input(data, size);
    const MoveRoutine &routine = routines[input.below(routines.size())];
    const std::uint8_t placement_choice = input.byte();
    const BlockPlacement placement{static_cast<std::size_t>(placement_choice & 63), (placement_choice & 64) != 0};
    const std::uint8_t direction_choice = input.byte();
    const Direction direction = (direction_choice & 1) != 0 ? Direction::up : Direction::down;
    FuzzInput distance_choice = input.take(2);
    FuzzInput count_choice = input.take(family_count_choice_bytes);
    const std::uint64_t threshold = set_nontemporal_threshold(choose_threshold(input, largest_count));
    const std::size_t count = choose_family_count(count_choice, largest_count, threshold);
    const std::size_t distance = choose_distance(static_cast<std::uint8_t>(direction_choice >> 1), distance_choice, count);
    const std::string name = std::string(routine.name) + " (non-temporal threshold " + std::to_string(threshold) + ")";

    const auto [to, from] = destination_and_source(placement, direction, distance, count);
    region().move_and_check(routine.move, name.c_str(), count, to, from);
    // Short moves cost less than the check of the whole region: then the
    // pair is tried at every other alignment too, each time one byte further
    // apart (the same direction), each checked with a margin wider than any
    // move.
    if (count <= every_alignment_up_to) {
        for (std::size_t step = 1; step < 64; ++step) {
            const BlockPlacement moved{(placement.offset + step) % 64, placement.at_end};
            const auto [near_to, near_from] = destination_and_source(moved, direction, distance + step, count);
            region().move_and_check(routine.move, name.c_str(), count, near_to, near_from, 256);
        }
    }
    return 0;
}
