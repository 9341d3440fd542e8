// fast_compare, fast_differ and every compare routine this processor runs
// against a byte loop, on two blocks each in its own region between guard
// pages: every count and alignment, either block next to either guard page,
// equal blocks and blocks whose first difference lies anywhere, with any
// pair of byte values there (so every order as unsigned char) and later
// differences that must not decide. fast_compare's routines are held to the
// sign, fast_differ's to whether the answer is zero.
//
// The choices that pick a class of inputs come first, each at a fixed place,
// so that inputs of a few bytes (past its end an input reads as zeros) still
// vary all of them:
//   byte 0       the routine
//   byte 1       the first block's placement: its alignment, and whether it
//                ends next to the guard page above
//   byte 2       the second block's placement
//   bytes 3-6    the count: its kind, then up to three bytes of value
//   byte 7       the first difference: none, near the start, near the end,
//                around a vector boundary, or anywhere
//   bytes 8-10   its position's value
//   byte 11      the value the second block holds there
//   bytes 12-    more planted bytes, three each: a position past the first
//                difference (two bytes) and a value
#include <cstdint>
#include <string>
#include <vector>

#include "copylib/compare/compare_names.h"
#include "copylib/copylib.h"
#include "fuzz/family_counts.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/guarded_compare_blocks.h"

namespace {

constexpr std::size_t largest_count = 64 * 1024;
constexpr std::size_t every_alignment_up_to = 1024;
constexpr std::size_t most_later_bytes = 8;

struct CompareRoutine {
    const char *name;
    CompareFunction routine;
    CompareAnswer answer;
};

std::vector<CompareRoutine> routines_this_processor_runs()
{
    std::vector<CompareRoutine> routines{{"fast_compare", fast_compare, CompareAnswer::order},
                                         {"fast_differ", fast_differ, CompareAnswer::difference}};
    const std::int32_t level = instruction_set_level();
    for (const RoutineEntry<CompareFunction> &entry : compare_routine_entries()) {
        if (level >= entry.minimum_level) routines.push_back({entry.name, entry.routine, CompareAnswer::order});
    }
    for (const RoutineEntry<CompareFunction> &entry : differ_routine_entries()) {
        if (level >= entry.minimum_level) routines.push_back({entry.name, entry.routine, CompareAnswer::difference});
    }
    return routines;
}

GuardedCompareBlocks &blocks()
{
    static GuardedCompareBlocks blocks(largest_count);
    return blocks;
}

BlockPlacement placement_of(std::uint8_t choice)
{
    return {static_cast<std::size_t>(choice & 63), (choice & 64) != 0};
}

// Where the first difference goes; count for none.
std::size_t choose_difference(std::uint8_t kind, FuzzInput &value, std::size_t count)
{
    if (count == 0) return 0;
    switch (kind % 5) {
    case 0: return count;
    case 1: return value.below(std::min<std::size_t>(count, 256));
    case 2: return count - 1 - value.below(std::min<std::size_t>(count, 256));
    case 3: {
        // Either side of a multiple of 16, 32 or 64.
        const std::size_t boundary = (value.below(count / 16 + 1)) * 16;
        const std::size_t position = boundary + (value.byte() & 1) - 1;
        return position < count ? position : count - 1;
    }
    default: return value.below(count);
    }
}

} // namespace

int fuzz_compare(const std::uint8_t *data, std::size_t size)
{
    static const std::vector<CompareRoutine> routines = routines_this_processor_runs();
    FuzzInput input(data, size);
    const CompareRoutine &routine = routines[input.below(routines.size())];
    const BlockPlacement first = placement_of(input.byte());
    const BlockPlacement second = placement_of(input.byte());
    FuzzInput count_choice = input.take(family_count_choice_bytes);
    const std::uint8_t difference_kind = input.byte();
    FuzzInput position_choice = input.take(3);
    const std::uint8_t value = input.byte();
    const std::size_t count = choose_family_count(count_choice, largest_count, largest_count);
    const std::size_t difference = choose_difference(difference_kind, position_choice, count);

    // The first planted byte may happen to equal the first block's: then the
    // blocks are equal there, as the byte loop will find.
    std::vector<PlantedByte> planted{{difference, value}};
    for (std::size_t i = 0; i < most_later_bytes && !input.exhausted(); ++i) {
        const std::size_t after = input.number<std::uint16_t>();
        planted.push_back({difference + 1 + after, input.byte()});
    }
    blocks().compare_and_check(routine.routine, routine.name, routine.answer, count, first, second, planted);
    // Short blocks cost little: every other alignment of the first block too.
    if (count <= every_alignment_up_to) {
        for (std::size_t step = 1; step < 64; ++step) {
            const BlockPlacement moved{(first.offset + step) % 64, first.at_end};
            blocks().compare_and_check(routine.routine, routine.name, routine.answer, count, moved, second, planted);
        }
    }
    return 0;
}
