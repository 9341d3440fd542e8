// fast_set and every fill routine this processor runs against a byte loop,
// on a block in a region between guard pages: every value, count and
// alignment, next to either guard page; nothing outside the block written.
//
// The choices that pick a class of inputs come first, each at a fixed place,
// so that inputs of a few bytes (past its end an input reads as zeros) still
// vary all of them:
//   byte 0       the routine
//   byte 1       the block's placement: its alignment, and whether it ends
//                next to the guard page above
//   byte 2       the value's low byte
//   bytes 3-6    the count: its kind, then up to three bytes of value
//   byte 7       the value's other bits (memset stores only the low byte)
//   bytes 8-     the non-temporal threshold
#include <cstdint>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/set/set_names.h"
#include "fuzz/family_counts.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/guarded_copy_blocks.h"
#include "fuzz/guarded_pattern_region.h"
#include "fuzz/threshold_choice.h"

namespace {

constexpr std::size_t largest_count = 320 * 1024;
constexpr std::size_t every_alignment_up_to = 4096;

struct SetRoutine {
    const char *name;
    SetFunction set;
};

std::vector<SetRoutine> routines_this_processor_runs()
{
    std::vector<SetRoutine> routines{{"fast_set", fast_set}};
    const std::int32_t level = instruction_set_level();
    for (const RoutineEntry<SetFunction> &entry : set_routine_entries()) {
        if (level >= entry.minimum_level) routines.push_back({entry.name, entry.routine});
    }
    return routines;
}

GuardedPatternRegion &region()
{
    static GuardedPatternRegion region(largest_count + 128, largest_count);
    return region;
}

std::size_t block_start(std::size_t count, BlockPlacement placement)
{
    return placed_start(region().size(), count, placement);
}

} // namespace

int fuzz_set(const std::uint8_t *data, std::size_t size)
{
    static const std::vector<SetRoutine> routines = routines_this_processor_runs();
    FuzzInput input(data, size);
    const SetRoutine &routine = routines[input.below(routines.size())];
    const std::uint8_t placement_choice = input.byte();
    const BlockPlacement placement{static_cast<std::size_t>(placement_choice & 63), (placement_choice & 64) != 0};
    const std::uint8_t low_byte = input.byte();
    FuzzInput count_choice = input.take(family_count_choice_bytes);
    // -32768 to 32767 with that low byte: the routines must ignore the rest.
    const int value = static_cast<std::int8_t>(input.byte()) * 256 + low_byte;
    const std::uint64_t threshold = set_nontemporal_threshold(choose_threshold(input, largest_count));
    const std::size_t count = choose_family_count(count_choice, largest_count, threshold);
    const std::string name = std::string(routine.name) + " (non-temporal threshold " + std::to_string(threshold) + ")";

    region().set_and_check(routine.set, name.c_str(), value, count, block_start(count, placement));
    // Short fills cost less than the check of the whole region: then every
    // other alignment is tried too, each checked with a margin wider than
    // any store.
    if (count <= every_alignment_up_to) {
        for (std::size_t alignment = 1; alignment < 64; ++alignment) {
            const BlockPlacement moved{(placement.offset + alignment) % 64, placement.at_end};
            region().set_and_check(routine.set, name.c_str(), value, count, block_start(count, moved), 256);
        }
    }
    return 0;
}
