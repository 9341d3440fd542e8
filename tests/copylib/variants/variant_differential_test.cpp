// Every copy variant against the source bytes, over every alignment pair
// modulo 64, every small count, the counts around page sizes, large blocks,
// both sides of the non-temporal threshold and the page-offset distances at
// which the loop direction changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "tests/copylib/scoped_threshold.h"
#include "tests/copylib/variants/copy_sweeps.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/support/copy_arena.h"

namespace {

class VariantCopyTest : public EachCopyVariant {
protected:
    // Counts above the variant's limit are left out (copy_short takes < 64).
    std::vector<std::size_t> counts_in_range(std::size_t first, std::size_t last) const
    {
        std::vector<std::size_t> counts;
        for (std::size_t count = first; count <= last && count <= GetParam().count_limit; ++count) {
            counts.push_back(count);
        }
        return counts;
    }
    std::vector<std::size_t> counts_from(std::initializer_list<std::size_t> candidates) const
    {
        std::vector<std::size_t> counts;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(counts),
                     [&](std::size_t count) { return count <= GetParam().count_limit; });
        return counts;
    }
};

TEST_P(VariantCopyTest, EveryAlignmentPairAndCountUpTo600)
{
    // 128 is below most block parts here and equal to some (32- and 64-byte
    // loop counts of 128), so both paths and their boundary run.
    CopyArena arena(2 * CopyArena::margin + 64 + 600);
    sweep(arena, GetParam().copy, {default_threshold, {"128", 128}}, every_alignment_pair(),
          counts_in_range(0, 600));
}

TEST_P(VariantCopyTest, CountsAroundPageSizes)
{
    CopyArena arena(2 * CopyArena::margin + 64 + 8192 + 64);
    for (const std::size_t page_multiple : {4096, 8192}) {
        SCOPED_TRACE(testing::Message() << "around " << page_multiple);
        // A threshold of 4096 sits exactly on block parts of these counts.
        sweep(arena, GetParam().copy, {default_threshold, {"4096", 4096}}, two_sources_per_destination_offset(),
              counts_in_range(page_multiple - 64, page_multiple + 64));
    }
}

TEST_P(VariantCopyTest, LargeBlocks)
{
    constexpr std::size_t largest = (4 << 20) + 100;
    CopyArena arena(2 * CopyArena::margin + 64 + largest);
    const std::vector<AlignmentPair> pairs = {{0, 0}, {1, 0}, {0, 1}, {31, 33}, {63, 62}, {32, 0}, {17, 17}};
    sweep(arena, GetParam().copy, {default_threshold, {"64 KiB", 65536}}, pairs,
          counts_from({65536 + 5, (1 << 20) + 63, (3 << 20) + 17, largest}));
}

// The ordinary loop runs backward only when source and destination differ
// modulo the block alignment and (source - destination) mod 4096 exceeds
// 3584; either order must copy the same bytes.
TEST_P(VariantCopyTest, PageOffsetDistancesAroundTheBackwardWindow)
{
    // Above every block part here, so the direction test always runs.
    const ScopedThreshold in_force(std::uint64_t{1} << 40);
    constexpr std::size_t largest = 9000;
    CopyArena arena(64 + 4096 + largest + CopyArena::margin);
    // 3584: the window's edge; 3585: inside; 3600 and 3616: inside but
    // congruent modulo 16 and 32; then far inside, and outside.
    const std::size_t distances[] = {3583, 3584, 3585, 3600, 3616, 4064, 4095, 0, 1, 16, 32, 512};
    const std::vector<std::size_t> counts =
        counts_from({64, 65, 95, 96, 127, 128, 129, 200, 511, 512, 513, 1000, 4095, 4096, 4097, largest});
    for (const std::size_t distance : distances) {
        for (const std::size_t count : counts) {
            for (std::size_t destination = 0; destination < 64; ++destination) {
                ASSERT_TRUE(arena.copy_and_check(GetParam().copy, destination, destination + distance, count))
                    << "distance modulo 4096: " << distance;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllVariants, VariantCopyTest, testing::ValuesIn(copy_variants),
                         variant_name);

} // namespace
