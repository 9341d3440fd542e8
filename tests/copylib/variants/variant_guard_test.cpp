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
#include "tests/copylib/variants/copy_sweeps.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/support/copy_arena.h"
#include "tests/support/guarded_region.h"

namespace {

using VariantGuardTest = EachCopyVariant;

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
    counts.push_back(guard_region_size - guard_gaps);
    counts.push_back(guard_region_size);
    std::erase_if(counts, [&](std::size_t count) { return count > limit; });
    return counts;
}

TEST_P(VariantGuardTest, BlocksNextToGuardPages)
{
    CopyArena arena(guard_region_size);
    for (const std::uint64_t threshold : {std::uint64_t{0}, std::uint64_t{64}}) {
        const ScopedThreshold in_force(threshold);
        SCOPED_TRACE(testing::Message() << "threshold " << in_force.in_force());
        sweep_next_to_guard_pages(arena, GetParam().copy, guard_counts(GetParam().count_limit));
        if (HasFatalFailure()) return;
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
