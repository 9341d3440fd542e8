// Blocks flush against inaccessible pages: a variant that writes one byte
// beyond its destination, or reads beyond what it may read, faults at once.
// The unaligned-load variants read only their source block; the misalignment
// variants may read the rest of the aligned 16-byte units that hold source
// bytes, which never crosses a page edge. So a source that starts or ends
// exactly at the edge of readable memory must copy cleanly. For copy_avx512bw
// this includes the masked move of short blocks ending at that edge.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "copylib/copylib.h"
#include "tests/copylib/variant_copy_arena.h"
#include "tests/copylib/variant_table.h"

namespace {

using VariantGuardTest = EachCopyVariant;

// Where each block sits in its region: flush with the guard page below it
// (at the start) or with the one above it (at the end).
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

std::vector<std::size_t> guard_counts(std::uint64_t limit)
{
    std::vector<std::size_t> counts;
    for (std::size_t count = 0; count <= 300; ++count) {
        counts.push_back(count);
    }
    for (const std::size_t count : {511, 512, 513, 1023, 4095, 4096, 4097, 8191, 8192, 12345}) {
        counts.push_back(count);
    }
    std::erase_if(counts, [&](std::size_t count) { return count > limit; });
    return counts;
}

TEST_P(VariantGuardTest, BlocksFlushAgainstGuardPages)
{
    VariantCopyArena arena(16384);
    for (const std::uint64_t threshold : {std::uint64_t{0}, std::uint64_t{64}}) {
        set_nontemporal_threshold(threshold);
        SCOPED_TRACE(testing::Message() << "threshold " << get_nontemporal_threshold());
        for (const Placement &placement : placements) {
            SCOPED_TRACE(placement.name);
            for (const std::size_t count : guard_counts(GetParam().count_limit)) {
                const std::size_t source = placement.source_at_end ? arena.size() - count : 0;
                const std::size_t destination = placement.destination_at_end ? arena.size() - count : 0;
                ASSERT_TRUE(arena.copy_and_check(GetParam().copy, destination, source, count));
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

INSTANTIATE_TEST_SUITE_P(AllVariants, VariantGuardTest, testing::ValuesIn(copy_variants),
                         variant_name);

} // namespace
