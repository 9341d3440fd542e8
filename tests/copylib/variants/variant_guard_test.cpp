// Blocks against inaccessible pages: a variant that writes one byte beyond
// its destination, or reads beyond what it may read, faults at once. The
// unaligned-load variants read only their source block; the misalignment
// variants may also read the rest of the aligned 16-byte units that hold
// source bytes, which never crosses a page edge. So each block is placed 0 to
// 15 bytes from a guard page, with every pairing of source and destination
// alignment: the units nearest the guard are then read up to its edge, and
// no variant may fault. For copy_avx512bw this includes the masked move of
// short blocks ending at the edge of readable memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/copylib/scoped_threshold.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/support/copy_arena.h"
#include "tests/support/guarded_region.h"

namespace {

using VariantGuardTest = EachCopyVariant;

// Where each block sits in its region: near the guard page below it (at the
// start) or near the one above it (at the end).
struct Placement {
    const char *name;
    bool source_at_end;
    bool destination_at_end;
};

constexpr Placement placements[] = {
    {"both at the start", false, false},
    {"both at the end", true, true},
    {"source at the end, destination at the start", true, false},
    {"source at the start, destination at the end", false, true},
};

constexpr std::size_t region_size = 16384;
// Distances from the guard page: every offset within an aligned 16-byte unit.
constexpr std::size_t gaps = 16;

std::vector<std::size_t> guard_counts(std::uint64_t limit)
{
    std::vector<std::size_t> counts;
    for (std::size_t count = 0; count <= 300; ++count) {
        counts.push_back(count);
    }
    for (const std::size_t count : {511, 512, 513, 1023, 4095, 4096, 4097, 8191, 8192, 12345}) {
        counts.push_back(count);
    }
    // The whole region, and all of it but one unit.
    counts.push_back(region_size - gaps);
    counts.push_back(region_size);
    std::erase_if(counts, [&](std::size_t count) { return count > limit; });
    return counts;
}

// The start of a block of count bytes, gap bytes from the guard page.
std::size_t block_offset(bool at_end, std::size_t count, std::size_t gap)
{
    return at_end ? region_size - count - gap : gap;
}

TEST_P(VariantGuardTest, BlocksNextToGuardPages)
{
    CopyArena arena(region_size);
    ASSERT_EQ(arena.size(), region_size);
    for (const std::uint64_t threshold : {std::uint64_t{0}, std::uint64_t{64}}) {
        const ScopedThreshold in_force(threshold);
        SCOPED_TRACE(testing::Message() << "threshold " << in_force.in_force());
        for (const Placement &placement : placements) {
            SCOPED_TRACE(placement.name);
            for (const std::size_t count : guard_counts(GetParam().count_limit)) {
                for (std::size_t source_gap = 0; source_gap < gaps && count + source_gap <= region_size;
                     ++source_gap) {
                    for (std::size_t destination_gap = 0;
                         destination_gap < gaps && count + destination_gap <= region_size; ++destination_gap) {
                        ASSERT_TRUE(arena.copy_and_check(
                            GetParam().copy, block_offset(placement.destination_at_end, count, destination_gap),
                            block_offset(placement.source_at_end, count, source_gap), count));
                    }
                }
            }
        }
    }
}

// A count of 0 touches no memory: both addresses may point into guard pages.
TEST_P(VariantGuardTest, ZeroCountTouchesNothing)
{
    GuardedRegion source(4096);
    GuardedRegion destination(4096);
    for (const auto &[to, from] : {std::pair{destination.end(), source.begin() - 1},
                                   std::pair{destination.begin() - 1, source.end()}}) {
        EXPECT_EQ(GetParam().copy(to, from, 0), to);
    }
}

INSTANTIATE_TEST_SUITE_P(AllVariants, VariantGuardTest, testing::ValuesIn(copy_variants), variant_name);

} // namespace
