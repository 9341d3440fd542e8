#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "kernels/copy_movsb.h"
#include "tests/support/guarded_region.h"

namespace {

constexpr unsigned char sentinel = 0xA5;

TEST(CopyMovsb, CopiesExactlyTheCountAtEveryOffset)
{
    // Source flush against the guard page after it, destination flush against
    // the guard page before it: one byte too far in either faults.
    GuardedRegion source_region(page_size());
    GuardedRegion destination_region(page_size());
    for (std::uint64_t count : {1, 2, 3, 7, 15, 31, 33, 63, 64, 65, 127, 255, 257, 1023, 3001}) {
        for (std::uint64_t offset = 0; offset <= 64; ++offset) {
            SCOPED_TRACE(testing::Message() << "count " << count << " offset " << offset);
            unsigned char *source = source_region.end() - count;
            fill_pattern({source_region.begin(), source_region.size()}, static_cast<std::uint32_t>(count + offset));
            std::fill(destination_region.begin(), destination_region.end(), sentinel);
            unsigned char *destination = destination_region.begin() + offset;

            EXPECT_EQ(copy_movsb(destination, source, count), destination);
            EXPECT_TRUE(std::equal(source, source + count, destination));
            EXPECT_TRUE(std::all_of(destination_region.begin(), destination, [](unsigned char b) { return b == sentinel; }));
            EXPECT_TRUE(std::all_of(destination + count, destination_region.end(),
                                    [](unsigned char b) { return b == sentinel; }));
        }
    }
}

TEST(CopyMovsb, CountZeroTouchesNothing)
{
    GuardedRegion region(page_size());
    // Both addresses at the very end of readable memory: any access faults.
    EXPECT_EQ(copy_movsb(region.end(), region.end(), 0), region.end());
}

} // namespace
