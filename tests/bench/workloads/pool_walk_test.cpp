// The pools: their sizes for each cache level, the --cache_sizes reading,
// and the walk, which must visit every slot and stay in its half.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "bench/workloads/cache_pools.h"
#include "bench/workloads/pool_walk.h"

namespace {

// 64-bit constants, because products such as 2 * GiB do not fit an int.
constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

// The half comes to 12 KiB, so the rooms of 64 bytes, 4 KiB and 12 KiB give 192, 3 and 1 slots.
// With a single slot each call must return 0. Three rounds show that the walk returns to the start
// after the last slot, more than once.
TEST(PoolWalkTest, VisitsEverySlotOfOneSizeInTurn)
{
    for (const std::uint64_t room : {std::uint64_t{64}, 4 * KiB, 3 * 4 * KiB}) {
        const std::uint64_t half = pool_half_bytes(24 * KiB + 100);
        const std::uint64_t slots = half / room;
        PoolWalk walk(half);
        for (int round = 0; round < 3; ++round) {
            for (std::uint64_t slot = 0; slot < slots; ++slot) {
                ASSERT_EQ(walk.next(room), slot * room) << "room " << room << " round " << round;
            }
        }
    }
}

TEST(PoolWalkTest, PacksCallsOfManyRoomsWithinItsHalfAndCoversIt)
{
    const std::uint64_t half = 16 * KiB;
    PoolWalk walk(half);
    std::vector<std::uint64_t> rooms;
    // 7919 and 40 have no common factor, so the rooms take all 40 multiples of 64 from 64 to 2560
    // bytes, in a fixed order that mixes large and small.
    for (std::uint64_t i = 0; i < 5000; ++i) rooms.push_back(64 * (1 + (i * 7919) % 40));
    std::uint64_t expected = 0;
    std::uint64_t covered = 0;
    int wraps = 0;
    for (const std::uint64_t room : rooms) {
        // Repeats the walk's rule to predict its answer: a room that ends exactly at the half
        // still fits, and one that would pass it starts again at 0. The reset comes before the
        // call to next because that same call already returns the new start.
        if (expected + room > half) {
            // Starts over only when the room would not fit: less than it is left.
            EXPECT_GT(expected + room, half);
            EXPECT_GE(covered, half - room);
            expected = 0;
            covered = 0;
            ++wraps;
        }
        const std::uint64_t slot = walk.next(room);
        ASSERT_EQ(slot, expected);
        ASSERT_LE(slot + room, half);
        expected += room;
        covered += room;
    }
    // Makes sure that the branch for starting over was really taken many times.
    EXPECT_GT(wraps, 10);
}

// Half of the pool is rounded down to whole 4 KiB pages. For 24 KiB + 8191 the half is 16383
// bytes, which holds three pages, or 12 KiB. A pool of 4 KiB has halves of 2 KiB, less than a
// page, and so gets 0.
TEST(PoolWalkTest, KeepsWholePagesInEachHalf)
{
    EXPECT_EQ(pool_half_bytes(24 * KiB), 12 * KiB);
    EXPECT_EQ(pool_half_bytes(24 * KiB + 8191), 12 * KiB);
    EXPECT_EQ(pool_half_bytes(254 * MiB), 127 * MiB);
    EXPECT_EQ(pool_half_bytes(4 * KiB), 0u);
}

// The pool for a cache is half the size of that cache, so that it fits inside. The cold pool is
// twice the outermost cache but at least 1 GiB: 2 * 508 MiB = 1016 MiB falls short of that, while
// 2 * 768 MiB = 1536 MiB is taken as it is.
TEST(CachePoolsTest, SizesEachPoolAfterItsCache)
{
    const PoolSizes pools = pool_sizes({48 * KiB, 1 * MiB, 508 * MiB}, "copylib");
    EXPECT_EQ(pools.of(PoolLevel::l1), 24 * KiB);
    EXPECT_EQ(pools.of(PoolLevel::l2), 512 * KiB);
    EXPECT_EQ(pools.of(PoolLevel::llc), 254 * MiB);
    EXPECT_EQ(pools.of(PoolLevel::cold), GiB); // twice 508 MiB is less
    EXPECT_EQ(pools.source, "copylib");
    EXPECT_EQ(pool_sizes({48 * KiB, 1 * MiB, 768 * MiB}, "").of(PoolLevel::cold), 1536 * MiB);
}

// The lower limit holds even when no cache size is known. The cold pool is then still 1 GiB, while
// a cache of size 0 gets a pool of size 0.
TEST(CachePoolsTest, KeepsTheColdPoolAtLeastOneGibibyte)
{
    EXPECT_EQ(pool_sizes({32 * KiB, 256 * KiB, 8 * MiB}, "").of(PoolLevel::cold), GiB);
    EXPECT_EQ(pool_sizes({0, 0, 0}, "").of(PoolLevel::cold), GiB);
    EXPECT_EQ(pool_sizes({0, 0, 0}, "").of(PoolLevel::l2), 0u); // unknown: no pool
}

// Also fixes the order of pool_levels, since the names are collected in that order.
TEST(CachePoolsTest, NamesTheLevels)
{
    std::vector<std::string_view> names;
    for (const PoolLevel level : pool_levels) names.push_back(pool_level_name(level));
    EXPECT_EQ(names, (std::vector<std::string_view>{"L1", "L2", "LLC", "cold"}));
}

// The suffixes are powers of 1024 and a bare number is in bytes, so 32768 reads as 32 KiB.
TEST(CachePoolsTest, ReadsCacheSizesWithSuffixes)
{
    const std::optional<CacheSizes> sizes = parse_cache_sizes("48K,1M,32M");
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->first, 48 * KiB);
    EXPECT_EQ(sizes->second, MiB);
    EXPECT_EQ(sizes->outermost, 32 * MiB);
    const std::optional<CacheSizes> plain = parse_cache_sizes("32768,262144,2G");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->first, 32 * KiB);
    EXPECT_EQ(plain->outermost, 2 * GiB);
    // The shared byte-count spelling takes either case.
    EXPECT_TRUE(parse_cache_sizes("1M,1M,1M")) << "equal neighbours: one cache shared";
    const std::optional<CacheSizes> lower = parse_cache_sizes("48k,1m,2g");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->first, 48 * KiB);
    EXPECT_EQ(lower->second, MiB);
    EXPECT_EQ(lower->outermost, 2 * GiB);
}

TEST(CachePoolsTest, RefusesMalformedCacheSizes)
{
    // A trailing comma counts as a further, empty size. 99999999999G does not fit 64 bits and must
    // be refused rather than wrap to a smaller number.
    for (const char *text : {"", "48K,1M", "48K,1M,32M,64M", "48K,,32M", "0,1M,32M", "48X,1M,32M", "K,1M,32M",
                             "-48K,1M,32M", "48K ,1M,32M", "48K,1M,32M,", "99999999999G,1M,32M", "48KB,1M,32M"}) {
        EXPECT_FALSE(parse_cache_sizes(text)) << text;
    }
}

// The whole message is compared, so a change of wording must be made here too. The last two rows
// decrease at the first and at the second step, so both neighbouring pairs have to be checked.
TEST(CachePoolsTest, SaysWhichSizeItRefusesAndWhy)
{
    const struct {
        const char *text;
        const char *why;
    } cases[] = {
        {"48K,1X,32M", "'1X' has a suffix other than K, M or G"},
        {"0,1M,32M", "'0' is 0, where at least one byte is needed"},
        {"48K,,32M", "'' is empty"},
        {"48K,1M", "2 sizes given"},
        {"48K,1M,32M,64M", "4 sizes given"},
        {"1M,48K,32M", "the sizes decrease; give them in the order L1, L2, LLC, each at least the one before"},
        {"48K,32M,1M", "the sizes decrease; give them in the order L1, L2, LLC, each at least the one before"},
    };
    for (const auto &[text, expected] : cases) {
        // A new string for each case, so that a reason left by the one before cannot pass for this
        // one's.
        std::string why;
        EXPECT_FALSE(parse_cache_sizes(text, &why)) << text;
        EXPECT_EQ(why, expected) << text;
    }
}

} // namespace
