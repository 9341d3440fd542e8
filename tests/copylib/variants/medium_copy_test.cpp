// The medium paths beyond the shared variant tests (which cover every count
// to 600 at every alignment pair): every count on to a few KiB, where their
// ends-and-loop split moves with the destination's alignment, at a sample of
// alignment pairs.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "tests/copylib/variants/copy_sweeps.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/support/copy_arena.h"

namespace {

constexpr std::array medium_routines = {
    CopyVariant{"copy_medium_avx", copy_medium_avx, variant_support::avx, variant_support::any_count},
    CopyVariant{"copy_medium_avx512", copy_medium_avx512, variant_support::avx512f, variant_support::any_count},
};

using MediumCopyTest = EachCopyVariant;

TEST_P(MediumCopyTest, EveryCountTo4KiBAtSampledAlignmentPairs)
{
    constexpr std::size_t largest = 4200;
    // Both aligned, each misaligned alone, both misaligned alike and apart,
    // and offsets next to the 32- and 64-byte boundaries.
    const std::vector<AlignmentPair> pairs = {{0, 0}, {1, 0}, {0, 1}, {31, 33}, {63, 62}, {32, 0}, {17, 17}, {33, 1}};
    std::vector<std::size_t> counts;
    for (std::size_t count = 600; count <= largest; ++count) counts.push_back(count);
    CopyArena arena(2 * CopyArena::margin + 64 + largest);
    sweep(arena, GetParam().copy, {default_threshold}, pairs, counts);
}

INSTANTIATE_TEST_SUITE_P(MediumRoutines, MediumCopyTest, testing::ValuesIn(medium_routines), variant_name);

} // namespace
