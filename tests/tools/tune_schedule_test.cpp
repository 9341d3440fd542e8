// The tuning plan: the sizes reach four times the outermost cache unless the
// memory or a requested limit stops them, and the pool holds every walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tools/tune/copy_pool.h"
#include "tools/tune/size_text.h"
#include "tools/tune/tune_schedule.h"

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

TEST(TuneSchedule, SizesRunFrom256KiBToFourTimesTheOutermostCache)
{
    const TuneSchedule plan = make_tune_schedule(TuneEffort::normal, {508 * MiB, 2, 24 * GiB}, 0);
    EXPECT_EQ(plan.threshold_sizes.front(), 256 * KiB);
    EXPECT_EQ(plan.threshold_sizes.back(), 2 * GiB);
    EXPECT_EQ(plan.threshold_sizes.size(), 14u);
    EXPECT_EQ(plan.size_goal, 2032 * MiB);
    EXPECT_FALSE(plan.capped_by_memory);
    // Two members, each with a source and a destination of 2 GiB.
    EXPECT_EQ(plan.pool_bytes, 8 * GiB);
    EXPECT_EQ(plan.hot_sizes.front(), 128u);
    EXPECT_EQ(plan.hot_sizes[1], 192u);
    EXPECT_EQ(plan.hot_sizes.back(), 16 * MiB);
    EXPECT_EQ(plan.hot_sizes.size(), 35u); // 2^7 to 2^24, and 1.5 x each below the last
}

TEST(TuneSchedule, AnAddedHotSizeTakesItsPlaceOnce)
{
    TuneSchedule plan = make_tune_schedule(TuneEffort::normal, {508 * MiB, 2, 24 * GiB}, 0);
    const std::size_t sizes = plan.hot_sizes.size();
    add_hot_size(plan, 129);
    add_hot_size(plan, 129);
    add_hot_size(plan, 256); // a half octave already
    ASSERT_EQ(plan.hot_sizes.size(), sizes + 1);
    EXPECT_EQ(plan.hot_sizes[0], 128u);
    EXPECT_EQ(plan.hot_sizes[1], 129u);
    EXPECT_EQ(plan.hot_sizes[2], 192u);
    EXPECT_TRUE(std::is_sorted(plan.hot_sizes.begin(), plan.hot_sizes.end()));
}

TEST(TuneSchedule, AvailableMemoryCapsTheSizes)
{
    // Half of 6 GiB for the pool: two members cannot hold 1 GiB blocks in pairs.
    const TuneSchedule plan = make_tune_schedule(TuneEffort::normal, {508 * MiB, 2, 6 * GiB}, 0);
    EXPECT_TRUE(plan.capped_by_memory);
    EXPECT_EQ(plan.threshold_sizes.back(), GiB / 2);
    EXPECT_LE(plan.pool_bytes, 3 * GiB);
}

TEST(TuneSchedule, MaxSizeLimitsTheSizesButNotThePool)
{
    const TuneSchedule plan = make_tune_schedule(TuneEffort::quick, {32 * MiB, 2, 24 * GiB}, MiB);
    EXPECT_TRUE(plan.limited_by_request);
    EXPECT_EQ(plan.threshold_sizes.back(), MiB);
    EXPECT_EQ(plan.hot_sizes.back(), MiB);
    EXPECT_EQ(plan.pool_bytes, 2 * 4 * MiB); // two members, two pairs of 1 MiB
}

TEST(TuneSchedule, UnknownCacheAssumesThirtyTwoMebibytes)
{
    const TuneSchedule plan = make_tune_schedule(TuneEffort::normal, {0, 1, 0}, 0);
    EXPECT_EQ(plan.threshold_sizes.back(), 128 * MiB);
    EXPECT_FALSE(plan.capped_by_memory);
}

TEST(TuneSchedule, EffortTradesTimeForDecidedSizes)
{
    const TuneMachine machine{64 * MiB, 2, 24 * GiB};
    const TuneSchedule quick = make_tune_schedule(TuneEffort::quick, machine, 0);
    const TuneSchedule normal = make_tune_schedule(TuneEffort::normal, machine, 0);
    const TuneSchedule thorough = make_tune_schedule(TuneEffort::thorough, machine, 0);
    EXPECT_LT(quick.seconds_per_size, normal.seconds_per_size);
    EXPECT_LT(normal.seconds_per_size, thorough.seconds_per_size);
    EXPECT_LT(quick.most_seconds_per_size, normal.most_seconds_per_size);
    EXPECT_LT(normal.most_seconds_per_size, thorough.most_seconds_per_size);
    // A timing in the caches copies about a MiB; a large block once.
    EXPECT_EQ(normal.copies_per_timing(GiB), 1u);
    EXPECT_EQ(normal.copies_per_timing(4 * KiB), 256u);
}

TEST(TuneSchedule, ASizeWithLongTrialsGetsTimeForTheFirstTrialsUpToTheCap)
{
    const TuneSchedule plan = make_tune_schedule(TuneEffort::normal, {64 * MiB, 2, 24 * GiB}, 0);
    EXPECT_DOUBLE_EQ(plan.budget_for(0.0001), plan.seconds_per_size);
    EXPECT_DOUBLE_EQ(plan.budget_for(0.05), static_cast<double>(plan.walked_trials) * 0.05);
    EXPECT_GT(plan.walked_trials, plan.minimum_trials);
    EXPECT_DOUBLE_EQ(plan.budget_for(10), plan.most_seconds_per_size);
}

TEST(CopyPool, EachMemberWalksTwoPairsBelowTheOutermostCacheAndOneFromIt)
{
    EXPECT_EQ(slot_bytes(4097), 8192u);
    EXPECT_EQ(slots_per_member(MiB, 32 * MiB), 4u);
    EXPECT_EQ(slots_per_member(32 * MiB, 32 * MiB), 2u);
    EXPECT_EQ(pool_bytes_needed(MiB + 1, 2, 32 * MiB), 2 * 4 * (MiB + 4 * KiB));
    EXPECT_EQ(pool_bytes_needed(GiB, 2, 32 * MiB), 4 * GiB);
}

TEST(SizeText, SpellsSizesWithTheLibrarysSuffixes)
{
    EXPECT_EQ(size_text(256 * KiB), "256K");
    EXPECT_EQ(size_text(16 * MiB), "16M");
    EXPECT_EQ(size_text(2 * GiB), "2G");
    EXPECT_EQ(size_text(1536 * KiB), "1536K");
    EXPECT_EQ(size_text(1000), "1000");
}

// A size may take what the sizes after it do not need at their least, and
// never less than an even share.
TEST(TuneSchedule, ASizeTakesWhatTheSizesAfterItLeave)
{
    struct Case {
        double seconds_left;
        std::size_t sizes_left;
        double least_per_size;
        double share;
    };
    const Case cases[] = {
        {45, 10, 0.3, 45 - 9 * 0.3}, // plenty: all but the others' least
        {10, 1, 0.3, 10},            // the last size takes the rest
        {3, 20, 0.3, 3.0 / 20},      // too little for everyone's least: an even share
        {0, 5, 0.3, 0},              // nothing left
        {-1, 5, 0.3, 0},             // overrun
        {6, 0, 0.3, 6},              // no size counted: the rest
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(share_of_time_left(c.seconds_left, c.sizes_left, c.least_per_size), c.share)
            << c.seconds_left << " s for " << c.sizes_left << " sizes";
}

} // namespace
