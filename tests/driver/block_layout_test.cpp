/*
 * Checks the arithmetic that places the benchmark's blocks, the number of runs per block size and
 * the digit pattern of the source. Layouts are computed from plain integers used as addresses, so
 * no memory is allocated and even the largest count is cheap to test. One helper checks every
 * guarantee for a single address, count and offset; a sweep calls it for many combinations, and a
 * separate test pins exact addresses for one of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/block_layout.h"

namespace {

struct RunCase {
    std::int64_t count;
    std::int64_t runs;
};

class RunCount : public testing::TestWithParam<RunCase> {};

TEST_P(RunCount, FollowsTheCountWithinItsBounds)
{
    EXPECT_EQ(run_count(GetParam().count), GetParam().runs) << "count " << GetParam().count;
}

// The rows follow 2000000000 / count, rounded down and held between 2 and 1000000. 2001 gives
// 999500; 1999 would give 1000500 and is capped; 1000000001 would give 1 and is raised to 2.
INSTANTIATE_TEST_SUITE_P(Counts, RunCount,
                         testing::Values(RunCase{1, 1000000}, RunCase{1999, 1000000}, RunCase{2000, 1000000},
                                         RunCase{2001, 999500}, RunCase{16384, 122070},
                                         RunCase{2000000, 1000}, RunCase{3000000, 666},
                                         RunCase{666666667, 2}, RunCase{1000000000, 2},
                                         RunCase{1000000001, 2}, RunCase{2147483647, 2}));

// Half-open: end is the first address past the block.
struct Interval {
    std::uintptr_t begin;
    std::uintptr_t end;
};

void check_guarantees(std::uintptr_t allocation, std::int64_t count, std::int64_t offset)
{
    SCOPED_TRACE("allocation " + std::to_string(allocation) + " count " + std::to_string(count) + " offset " +
                 std::to_string(offset));
    const BlockLayout layout = layout_blocks(allocation, count, offset);
    const auto size = static_cast<std::uintptr_t>(count);
    const Interval whole{allocation, allocation + allocation_size(count, offset)};
    const Interval zeroed{layout.zero_base, layout.zero_base + layout.zero_size};
    const Interval destination{layout.destination, layout.destination + size};
    const Interval source{layout.source, layout.source + size};

    EXPECT_EQ(layout.destination % 256, static_cast<std::uintptr_t>(offset));
    EXPECT_EQ(layout.source % 256, static_cast<std::uintptr_t>(offset));
    EXPECT_EQ(layout.zero_base % 256, 0u);
    EXPECT_GE(layout.zero_base, allocation);
    // With the remainder check above, this makes zero_base the first multiple of 256 at or after
    // the allocation.
    EXPECT_LT(layout.zero_base - allocation, 256u);

    // The destination ends before the source begins, by at least the stated gap.
    ASSERT_LT(destination.end, source.begin);
    // The unsigned subtraction would wrap if the blocks overlapped, so the assertion before it has
    // to stop the helper first.
    const std::uintptr_t gap = source.begin - destination.end;
    const auto r = static_cast<std::uintptr_t>(count + offset) % 256;
    // For count 100 and offset 3, r is 103: the destination ends 153 bytes before the next
    // boundary and the source starts 3 past one, so the gap is at least 156.
    const std::uintptr_t least_gap = (r == 0 ? 256 : 256 - r) + static_cast<std::uintptr_t>(offset);
    EXPECT_GE(gap, least_gap);

    // Both blocks lie in the zeroed region, which ends at least a byte after
    // the source; the allocation reaches at least 259 bytes further.
    EXPECT_GE(destination.begin, zeroed.begin);
    EXPECT_GE(zeroed.end, source.end + 1);
    EXPECT_GE(whole.end, zeroed.end + 259);
}

TEST(BlockLayout, KeepsItsGuaranteesForEveryAddressCountAndOffset)
{
    // 191 and 192 matter with offset 64: the sums 255 and 256 put r at its largest value and at 0.
    // The last count plus an offset no longer fits in 32 bits.
    const std::vector<std::int64_t> counts{1, 2, 63, 64, 65, 191, 192, 255, 256, 257, 1000, 16384, 2147483647};
    // A multiple of 256, so the added misalignment is the address modulo 256.
    const std::uintptr_t base = 0x7f0000000000;
    for (std::uintptr_t misalignment = 0; misalignment < 256; misalignment += 1) {
        for (std::int64_t count : counts) {
            for (std::int64_t offset = 0; offset <= 64; ++offset) {
                check_guarantees(base + misalignment, count, offset);
            }
        }
    }
    // Every count near each multiple of 256 meets every offset: r takes each value.
    for (std::int64_t count = 1; count <= 1024; ++count) {
        for (std::int64_t offset = 0; offset <= 64; ++offset) {
            check_guarantees(base + 16 + static_cast<std::uintptr_t>(count % 241), count, offset);
        }
    }
}

TEST(BlockLayout, TakesTheSourceBaseFromTheAllocation)
{
    // Allocation 1 byte past a boundary, count 1, offset 0: span 257. The zero
    // base rounds up to +255, the source base is (M + 257) rounded up: M + 511.
    const std::uintptr_t allocation = 0x10001;
    const BlockLayout layout = layout_blocks(allocation, 1, 0);
    EXPECT_EQ(layout.zero_base, 0x10100u);
    EXPECT_EQ(layout.zero_size, 514u);
    EXPECT_EQ(layout.destination, 0x10100u);
    // Rounding up from the zero base instead would give 0x10100 + 257 = 0x10201 and so 0x10300;
    // this address tells the two apart.
    EXPECT_EQ(layout.source, 0x10200u);
    EXPECT_EQ(allocation_size(1, 0), 1028u);
}

TEST(BlockLayout, FillsTheSourceWithAscendingDigits)
{
    // Two bytes longer than the fill, so a write past the 23 digits, such as a terminating zero,
    // would change block[23].
    std::vector<unsigned char> block(25, 0xEE);
    fill_digits(block.data(), 23);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 23), "01234567890123456789012");
    EXPECT_EQ(block[23], 0xEE);
}

} // namespace
