// The median's interval from order statistics, on fed samples: the ranks of
// the published tables for small samples, the binomial's normal limit for
// large ones, and the values those ranks pick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "measure/compare/median_interval.h"

namespace {

struct RanksCase {
    std::size_t n;
    std::size_t low;
    std::size_t high;
};

TEST(MedianRanks, SmallSamplesTakeTheExactBinomialRanks)
{
    // The standard table of the sign test's 95% interval for the median.
    for (const RanksCase &known : std::vector<RanksCase>{{6, 1, 6},
                                                         {7, 1, 7},
                                                         {8, 1, 8},
                                                         {9, 2, 8},
                                                         {10, 2, 9},
                                                         {12, 3, 10},
                                                         {15, 4, 12},
                                                         {20, 6, 15},
                                                         {25, 8, 18},
                                                         {30, 10, 21},
                                                         {50, 18, 33},
                                                         {100, 40, 61},
                                                         {1000, 469, 532}}) {
        const MedianRanks ranks = median_ranks(known.n);
        EXPECT_EQ(ranks.low, known.low) << known.n;
        EXPECT_EQ(ranks.high, known.high) << known.n;
    }
}

TEST(MedianRanks, FewerThanSixValuesHaveNoInterval)
{
    for (std::size_t n = 0; n < 6; ++n) {
        EXPECT_EQ(median_ranks(n).low, 0u) << n;
        EXPECT_EQ(median_ranks(n).high, 0u) << n;
    }
}

TEST(MedianRanks, TheNormalLimitMeetsTheExactRanks)
{
    // Where both apply they differ by one rank at most, and the switch from
    // one to the other at exact_rank_limit moves the interval by no more.
    for (std::size_t n = 6; n <= exact_rank_limit + 50; ++n) {
        const MedianRanks exact = exact_median_ranks(n);
        const MedianRanks approximate = approximate_median_ranks(n);
        EXPECT_LE(std::abs(static_cast<long>(exact.low) - static_cast<long>(approximate.low)), 1) << n;
        EXPECT_EQ(exact.low + exact.high, n + 1) << n;
        EXPECT_EQ(approximate.low + approximate.high, n + 1) << n;
    }
    EXPECT_EQ(median_ranks(exact_rank_limit + 1).low, approximate_median_ranks(exact_rank_limit + 1).low);
}

TEST(MedianRanks, LargeSamplesSpanTwiceTheQuantileOfHalfARootN)
{
    // The count below the median tends to a normal of mean n/2 and standard
    // deviation sqrt(n)/2: the 95% ranks lie 1.96 of those either side.
    for (const std::size_t n : {10000u, 1000000u, 100000000u}) {
        const MedianRanks ranks = median_ranks(n);
        const double half_width = std::sqrt(static_cast<double>(n)) / 2;
        EXPECT_NEAR((static_cast<double>(n) / 2 - static_cast<double>(ranks.low)) / half_width, 1.96, 0.01) << n;
        EXPECT_EQ(ranks.low + ranks.high, n + 1) << n;
    }
}

TEST(MedianInterval, PicksTheRankedValuesOfTheSortedSample)
{
    // 1 .. 20 in a scrambled order: median 10.5, ranks 6 and 15.
    std::vector<double> values;
    for (int i = 0; i < 20; ++i) values.push_back((i * 7) % 20 + 1);
    const MedianInterval interval = median_interval(values);
    EXPECT_EQ(interval.count, 20u);
    EXPECT_DOUBLE_EQ(interval.median, 10.5);
    EXPECT_DOUBLE_EQ(interval.low, 6);
    EXPECT_DOUBLE_EQ(interval.high, 15);
    // Deviations from 10.5: 0.5, 0.5, 1.5, 1.5 ... 9.5, 9.5: their median 5.
    EXPECT_DOUBLE_EQ(interval.spread, 5 / 10.5);
}

TEST(MedianInterval, OneWildValueMovesNeitherBound)
{
    std::vector<double> values{1.01, 0.99, 1.00, 1.02, 0.98, 1.00, 1.01, 0.99, 1.00, 1.00};
    const MedianInterval steady = median_interval(values);
    values[3] = 40; // an interrupt in one trial
    const MedianInterval disturbed = median_interval(values);
    EXPECT_DOUBLE_EQ(disturbed.low, steady.low);
    EXPECT_DOUBLE_EQ(disturbed.high, steady.high);
    EXPECT_DOUBLE_EQ(disturbed.median, steady.median);
}

TEST(MedianInterval, TooFewValuesGiveAnUnboundedInterval)
{
    for (const std::vector<double> &values : {std::vector<double>{}, std::vector<double>{1, 2, 3, 4, 5}}) {
        const MedianInterval interval = median_interval(values);
        EXPECT_TRUE(std::isinf(interval.low) && interval.low < 0) << values.size();
        EXPECT_TRUE(std::isinf(interval.high) && interval.high > 0) << values.size();
    }
    EXPECT_DOUBLE_EQ(median_interval({1, 2, 3, 4, 5}).median, 3);
}

} // namespace
