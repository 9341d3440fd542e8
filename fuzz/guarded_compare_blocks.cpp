/*
 * Checks one compare routine at a time on blocks inside two pattern-filled regions. The first
 * block is the first region's own pattern, and the second is a copy of it with the planted bytes
 * laid over. The byte loop's answer is taken before the routine runs, and both regions are back at
 * their patterns before a finding can be thrown, so each call starts from the same state.
 */
#include "fuzz/guarded_compare_blocks.h"

#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"

namespace {

// An offset takes up to 63 bytes below a block and placement at the end leaves up to 63 above it.
constexpr std::size_t room_for_any_alignment = 128;

} // namespace

int byte_loop_order(const unsigned char *a, const unsigned char *b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Unsigned order matters: 0x80 against 0x7f gives 1, where signed chars would give -1.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// The patterns take their sizes from the regions, so the regions must stay declared before them.
GuardedCompareBlocks::GuardedCompareBlocks(std::size_t largest_count)
    : largest_count_(largest_count),
      first_(largest_count + room_for_any_alignment),
      second_(largest_count + room_for_any_alignment),
      first_pattern_(first_.size()),
      second_pattern_(second_.size())
{
    fill_pattern(first_pattern_, 41);
    fill_pattern(second_pattern_, 43);
    std::memcpy(first_.begin(), first_pattern_.data(), first_.size());
    std::memcpy(second_.begin(), second_pattern_.data(), second_.size());
}

void GuardedCompareBlocks::compare_and_check(CompareFunction routine, const char *routine_name, CompareAnswer answer,
                                             std::size_t count, BlockPlacement first, BlockPlacement second,
                                             const std::vector<PlantedByte> &planted)
{
    const std::size_t first_start = placed_start(first_.size(), count, first);
    const std::size_t second_start = placed_start(second_.size(), count, second);
    const unsigned char *a = first_.begin() + first_start;
    unsigned char *b = second_.begin() + second_start;
    if (count != 0) std::memcpy(b, a, count);
    for (const PlantedByte &byte : planted) {
        // A byte planted past the block would be reported below as the routine's write.
        if (byte.position < count) b[byte.position] = byte.value;
    }
    const int expected = byte_loop_order(a, b, count);
    const std::size_t difference = first_difference(a, b, count);
    const int result = routine(a, b, count);
    // Read what the check needs, then put the regions back to their
    // patterns before any finding is reported.
    const bool first_unchanged = std::memcmp(first_.begin(), first_pattern_.data(), first_.size()) == 0;
    // The block holds the first region's bytes, so only its surroundings can match the second
    // pattern: with start 5 and count 16, bytes 0 to 4 and from 21 on.
    const bool second_unchanged_but_block =
        std::memcmp(second_.begin(), second_pattern_.data(), second_start) == 0 &&
        std::memcmp(b + count, second_pattern_.data() + second_start + count, second_.size() - second_start - count) == 0;
    std::memcpy(b, second_pattern_.data() + second_start, count);
    if (!second_unchanged_but_block) std::memcpy(second_.begin(), second_pattern_.data(), second_.size());
    if (!first_unchanged) std::memcpy(first_.begin(), first_pattern_.data(), first_.size());
    // Only the sign counts for an order: -7 becomes 0 - 1 = -1. For a difference, -7 also agrees
    // with an expected 1.
    const bool right = answer == CompareAnswer::order ? (result > 0) - (result < 0) == expected
                                                      : (result != 0) == (expected != 0);
    FUZZ_CHECK(right, routine_name, " answered ", result, " where the bytes give ", expected, " (count ", count,
               ", first difference at ", difference, ", first block at ", first_start, ", second at ", second_start,
               ")");
    FUZZ_CHECK(first_unchanged && second_unchanged_but_block, routine_name, " wrote into a region (count ", count,
               ")");
}
