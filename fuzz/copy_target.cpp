// Every copy routine this processor runs against a byte loop, on blocks next
// to guard pages. The input chooses the routine, both blocks' alignment and
// placement, the count (biased toward the edges where the routines change
// their moves: powers of two, the threshold, the plan's range bounds), for
// copy_tuned the variant and the tuning plan it applies, and the non-temporal
// threshold.
//
// The choices that pick a class of inputs come first, each at a fixed place,
// so that inputs of a few bytes (past its end an input reads as zeros) still
// vary all of them:
//   byte 0       the routine
//   bytes 1, 2   the destination's and the source's placement
//   bytes 3-7    the count: its kind, then up to four bytes of value
//   bytes 8, 9   copy_tuned only: the variant under it, and which entry
//   bytes 10-    the non-temporal threshold, then copy_tuned's plan
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/variant_names.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/tuning/count_ranges_text.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variants/variants.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/guarded_copy_blocks.h"
#include "fuzz/threshold_choice.h"

namespace {

// Past the largest power of two tried, with room for the counts around it.
constexpr std::size_t largest_count = 320 * 1024;
constexpr unsigned largest_power = 18;
constexpr std::size_t every_other_alignment_up_to = 4096;
// The count's kind and the most any kind reads after it (raw_count's four).
constexpr std::size_t count_choice_bytes = 5;
constexpr std::size_t tuned_choice_bytes = 2;

struct CopyRoutine {
    const char *name;
    CopyFunction copy;
    std::size_t largest_count;
};

std::vector<CopyRoutine> routines_of(std::span<const CopyVariantEntry> entries)
{
    std::vector<CopyRoutine> routines;
    const std::int32_t level = instruction_set_level();
    for (const CopyVariantEntry &entry : entries) {
        if (level >= entry.minimum_level) routines.push_back({entry.name, entry.routine, largest_count});
    }
    return routines;
}

// fast_copy as bound for this processor, copy_tuned (or the entry of its
// variant, fast_copy's binding under a plan) with a plan from the input, each variant and tuning route the processor runs, and copy_short
// within its 0 to 63 bytes.
std::vector<CopyRoutine> routines_this_processor_runs()
{
    std::vector<CopyRoutine> routines{{"fast_copy", fast_copy, largest_count},
                                      {"copy_tuned", copy_tuned, largest_count}};
    for (const auto &entries : {copy_variant_entries(), tuning_route_entries()}) {
        const std::vector<CopyRoutine> runnable = routines_of(entries);
        routines.insert(routines.end(), runnable.begin(), runnable.end());
    }
    routines.push_back({"copy_short", copy_short, 63});
    return routines;
}

// base - 128 to base + 127, not below 0: two 64-byte blocks either side.
std::uint64_t near(std::uint64_t base, FuzzInput &input)
{
    const std::uint64_t shifted = base + input.byte();
    return shifted < 128 ? 0 : shifted - 128;
}

// Whole 64-byte blocks, and one byte fewer or more.
std::uint64_t near_whole_blocks(FuzzInput &input)
{
    const std::uint64_t above_one_fewer = input.below(largest_count / 64 + 1) * 64 + input.byte_below(3);
    return above_one_fewer == 0 ? 0 : above_one_fewer - 1;
}

// Any count, read as it stands in the input when in range: the fuzzer then
// finds the counts the code compares with and writes them in directly.
std::uint64_t raw_count(FuzzInput &input)
{
    const auto raw = input.number<std::uint32_t>();
    return raw <= largest_count ? raw : raw % (largest_count + 1);
}

// Up to two ranges for each route, from counts in the input, ascending; the
// last may be left open. A medium range's width comes from its lower bound's
// low bits (none, :32 or :64), so that no further input is read.
TuningPlan choose_plan(FuzzInput &input, std::vector<std::uint64_t> &bounds)
{
    TuningPlan plan{};
    for (CountRanges *ranges : {&plan.medium_copy, &plan.string_move}) {
        std::vector<std::uint64_t> ends(2 * input.byte_below(3));
        for (std::uint64_t &end : ends) end = raw_count(input);
        std::sort(ends.begin(), ends.end());
        for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
            if (ends[i] >= ends[i + 1]) continue;
            constexpr std::uint32_t widths[] = {0, 32, 64, 0};
            const std::uint32_t width = ranges == &plan.medium_copy ? widths[ends[i] & 3] : 0;
            ranges->ranges[ranges->size++] = {ends[i], ends[i + 1], width};
        }
        if (ranges->size != 0 && input.flag()) ranges->ranges[ranges->size - 1].to = unbounded_count;
        for (std::size_t i = 0; i < ranges->size; ++i) {
            bounds.insert(bounds.end(), {ranges->ranges[i].from, ranges->ranges[i].to});
        }
    }
    return plan;
}

// Where the routines change their moves: the threshold, the plan's bounds.
std::uint64_t choose_edge(FuzzInput &input, std::uint64_t threshold, const std::vector<std::uint64_t> &bounds)
{
    const std::size_t choice = input.byte_below(static_cast<std::uint8_t>(bounds.size() + 1));
    return choice == bounds.size() ? threshold : bounds[choice];
}

// Two to 63 whole 64-byte blocks and any tail: the loops' exits and every
// tail, at counts where every other alignment is tried too.
std::uint64_t blocks_and_tail(FuzzInput &input)
{
    const std::uint64_t blocks = 2 + input.byte() % 62;
    return blocks * 64 + input.byte() % 64;
}

std::uint64_t choose_count(FuzzInput &input, std::uint64_t threshold, const std::vector<std::uint64_t> &bounds)
{
    switch (input.byte_below(6)) {
    case 0: return input.byte_below(131); // the short paths and the first blocks
    case 1: return near(std::uint64_t{1} << input.byte_below(largest_power + 1), input);
    case 2: return near(choose_edge(input, threshold, bounds), input);
    case 3: return near_whole_blocks(input);
    case 4: return blocks_and_tail(input);
    default: return raw_count(input);
    }
}

BlockPlacement choose_placement(FuzzInput &input)
{
    const std::uint8_t choice = input.byte();
    return {static_cast<std::size_t>(choice & 63), (choice & 64) != 0};
}

} // namespace

int fuzz_copy(const std::uint8_t *data, std::size_t size)
{
    static GuardedCopyBlocks blocks(largest_count);
    static const std::vector<CopyRoutine> routines = routines_this_processor_runs();
    FuzzInput input(data, size);
    const CopyRoutine &routine = routines[input.below(routines.size())];
    const BlockPlacement destination = choose_placement(input);
    const BlockPlacement source = choose_placement(input);
    // Read once the threshold and the plan it may aim at are known.
    FuzzInput count_choice = input.take(count_choice_bytes);
    FuzzInput tuned_choice = input.take(tuned_choice_bytes);
    const std::uint64_t threshold = set_nontemporal_threshold(choose_threshold(input, largest_count));
    std::string name = std::string(routine.name) + " (non-temporal threshold " + std::to_string(threshold);
    std::vector<std::uint64_t> bounds;
    CopyFunction copy = routine.copy;
    if (routine.copy == copy_tuned) {
        static const std::vector<CopyRoutine> variants = routines_of(copy_variant_entries());
        const CopyRoutine &variant = variants[tuned_choice.below(variants.size())];
        const TuningPlan plan = choose_plan(input, bounds);
        bind_copy_tuned(variant.copy, plan);
        // The generic routine, or the variant's own entry in any shape
        // (fast_copy's binding under a plan): all take the routes just bound.
        const TunedEntry *entry = tuned_entry_for(variant.copy);
        // 0: the generic routine; else one of the entry's shapes (its
        // first where the variant has no such shape).
        const auto shapes = entry->shapes();
        const std::uint64_t shape = tuned_choice.below(shapes.size() + 1);
        if (shape != 0) {
            copy = shapes[shape - 1].routine != nullptr ? shapes[shape - 1].routine : entry->short_path_first;
            name = std::string(entry->name_of(copy)) + name.substr(std::string(routine.name).size());
        }
        name += std::string(", over ") + variant.name + ", medium copy " + count_ranges_text(plan.medium_copy) +
                ", string move " + count_ranges_text(plan.string_move);
    }
    name += ")";
    const std::uint64_t count =
        std::min<std::uint64_t>(choose_count(count_choice, threshold, bounds), routine.largest_count);
    blocks.copy_and_check(copy, name.c_str(), count, destination, source);
    // Up to a few KiB a copy costs less than the check of the whole regions:
    // then every other destination alignment is tried too, the source moving
    // twice as far (so that the source's offset from the destination takes
    // every value as well), each checked with a margin wider than any move.
    if (count <= every_other_alignment_up_to) {
        for (std::size_t step = 1; step < 64; ++step) {
            const BlockPlacement moved_destination{(destination.offset + step) % 64, destination.at_end};
            const BlockPlacement moved_source{(source.offset + 2 * step) % 64, source.at_end};
            blocks.copy_and_check(copy, name.c_str(), count, moved_destination, moved_source, 256);
        }
    }
    return 0;
}
