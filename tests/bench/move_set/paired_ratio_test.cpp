#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bench/move_set/paired_ratio.h"

namespace {

TEST(IntervalRank, IsTheLargestOrderStatisticWithAtMostTwoAndAHalfPercentBelow)
{
    // P(B <= j) for B binomial(n, 1/2): n = 6, j = 0: 1/64; n = 10, j = 1:
    // 11/1024, j = 2: 56/1024; n = 20, j = 5: 0.0207, j = 6: 0.0577.
    const struct {
        std::size_t trials;
        long rank;
    } cases[] = {{1, -1}, {5, -1}, {6, 0}, {9, 1}, {10, 1}, {20, 5}, {100, 39}};
    for (const auto &c : cases) {
        EXPECT_EQ(interval_rank(c.trials), c.rank) << c.trials << " trials";
    }
}

TEST(IntervalRank, ApproachesTheNormalBoundForManyTrials)
{
    // n/2 - 1.96 sqrt(n)/2 order statistics below the interval.
    for (const std::size_t trials : {1000u, 10000u, 100000u}) {
        const double normal = trials / 2.0 - 1.96 * std::sqrt(static_cast<double>(trials)) / 2;
        EXPECT_NEAR(static_cast<double>(interval_rank(trials)), normal, 2.0) << trials << " trials";
    }
}

TEST(PairedRatio, GivesTheMedianAndTheOrderStatisticsAroundIt)
{
    std::vector<double> ratios{1.9, 1.1, 1.5, 1.3, 1.7, 1.2, 1.0, 1.8, 1.4, 1.6};
    const PairedRatio ratio = paired_ratio(ratios);
    EXPECT_DOUBLE_EQ(ratio.median, 1.45); // between the 5th and 6th of ten
    EXPECT_DOUBLE_EQ(ratio.low, 1.1);     // the 2nd smallest (rank 1)
    EXPECT_DOUBLE_EQ(ratio.high, 1.8);    // the 2nd largest
    EXPECT_TRUE(ratio.covers_95);

    std::vector<double> odd{3.0, 1.0, 2.0};
    const PairedRatio few = paired_ratio(odd);
    EXPECT_DOUBLE_EQ(few.median, 2.0);
    EXPECT_DOUBLE_EQ(few.low, 1.0); // the whole range, and said to fall short
    EXPECT_DOUBLE_EQ(few.high, 3.0);
    EXPECT_FALSE(few.covers_95);
}

} // namespace
