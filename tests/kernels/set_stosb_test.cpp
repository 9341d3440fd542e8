#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernels/set_stosb.h"
#include "tests/support/guarded_region.h"

namespace {

// The fill at `offset` of a patterned region: the block holds the value's
// low byte, everything else its pattern byte, and the result is the block.
testing::AssertionResult fills_exactly(GuardedRegion &region, const std::vector<unsigned char> &pattern,
                                       std::size_t offset, std::size_t count, int value)
{
    unsigned char *const block = region.begin() + offset;
    const void *const result = set_stosb(block, value, count);
    testing::AssertionResult verdict = testing::AssertionSuccess();
    const auto expected = static_cast<unsigned char>(value);
    for (std::size_t i = 0; i < region.size() && verdict; ++i) {
        const bool inside = i >= offset && i < offset + count;
        if (region.begin()[i] != (inside ? expected : pattern[i])) {
            verdict = testing::AssertionFailure() << "byte " << static_cast<std::ptrdiff_t>(i - offset)
                                                  << " of the block is " << int(region.begin()[i]);
        }
    }
    if (result != block) verdict = testing::AssertionFailure() << "returned " << result << " instead of the block";
    std::copy(pattern.begin(), pattern.end(), region.begin());
    return verdict << " (offset " << offset << ", count " << count << ", value " << value << ")";
}

TEST(SetStosb, FillsExactlyTheCountWithTheLowByteAtEveryOffset)
{
    GuardedRegion region(2 * 4096);
    std::vector<unsigned char> pattern(region.size());
    fill_pattern(pattern, 3);
    std::copy(pattern.begin(), pattern.end(), region.begin());
    // Zero, a byte, all ones, and values whose higher bits must not be stored.
    for (int value : {0, 0x5a, 0xff, 0x1a5, -1, -256}) {
        for (std::size_t count : {1, 2, 3, 7, 15, 31, 33, 63, 64, 65, 127, 255, 257, 1023, 3001}) {
            for (std::size_t offset = 0; offset <= 64; ++offset) {
                EXPECT_TRUE(fills_exactly(region, pattern, offset, count, value));
                // Flush against the guard page after the region: one byte too far faults.
                EXPECT_TRUE(fills_exactly(region, pattern, region.size() - count - offset, count, value));
            }
        }
    }
}

TEST(SetStosb, CountZeroTouchesNothing)
{
    GuardedRegion region(4096);
    // At the very end of writable memory: any store faults.
    EXPECT_EQ(set_stosb(region.end(), 0x5a, 0), region.end());
}

} // namespace
