#include <gtest/gtest.h>

#include <cstdint>

#include "kernels/copy_movsb.h"
#include "tests/support/copy_arena.h"

namespace {

TEST(CopyMovsb, CopiesExactlyTheCountAtEveryOffset)
{
    CopyArena arena(2 * 4096);
    for (std::size_t count : {1, 2, 3, 7, 15, 31, 33, 63, 64, 65, 127, 255, 257, 1023, 3001}) {
        for (std::size_t offset = 0; offset <= 64; ++offset) {
            // Source flush against the guard page after it, destination flush
            // against the guard page before it: one byte too far faults.
            EXPECT_TRUE(arena.copy_and_check(copy_movsb, offset, arena.size() - count, count));
            // And the other way round, source and destination misaligned apart.
            EXPECT_TRUE(arena.copy_and_check(copy_movsb, arena.size() - count - offset, 64 - offset, count));
        }
    }
}

TEST(CopyMovsb, CountZeroTouchesNothing)
{
    GuardedRegion region(4096);
    // Both addresses at the very end of readable memory: any access faults.
    EXPECT_EQ(copy_movsb(region.end(), region.end(), 0), region.end());
}

} // namespace
