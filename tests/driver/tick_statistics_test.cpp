/*
 * Feeds short sequences of tick counts to record_run and compares the resulting minimum, sum and
 * accepted count, then the text rate_line makes from them. The sequences pin down a filter that
 * drops runs of sixteen times the minimum or more, judged against the minimum known at that
 * moment. A separate test covers tick_difference, including counters that wrap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "driver/tick_statistics.h"

namespace {

TickStatistics feed(const std::vector<std::int64_t> &ticks)
{
    TickStatistics statistics;
    // Runs are numbered from 0, and run 0 sets the minimum without entering the sum: {100, 200,
    // 300} must give 500, not 600.
    for (std::size_t run = 0; run < ticks.size(); ++run) {
        record_run(statistics, static_cast<std::int64_t>(run), ticks[run]);
    }
    return statistics;
}

struct StatisticsCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    std::int64_t count;
    std::vector<std::int64_t> ticks;
    std::int64_t minimum;
    std::int64_t sum;
    std::int64_t accepted;
    const char *line;
};

class TickStatisticsCase : public testing::TestWithParam<StatisticsCase> {};

TEST_P(TickStatisticsCase, KeepsMinimumAndFilteredMean)
{
    const StatisticsCase &c = GetParam();
    const TickStatistics statistics = feed(c.ticks);
    EXPECT_EQ(statistics.minimum, c.minimum);
    EXPECT_EQ(statistics.sum, c.sum);
    EXPECT_EQ(statistics.accepted, c.accepted);
    // In the worked example 1000 / 100 gives 10.000, and the mean 220 / 2 = 110 gives 9.091. The
    // mean is an integer division, so a sum of 221 prints the same line.
    EXPECT_EQ(rate_line(c.count, statistics), c.line);
}

// An eighth of this is 2^60 - 1; sixteen times that is 2^64 - 16, which wraps to -16.
constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();

// The order within a run matters too: in {50, -4, 10} the minimum drops to -4 before the filter is
// applied, so -4 is held against -64 and rejected, where the old limit of 800 would have let it
// in.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TickStatisticsCase,
    testing::Values(
        StatisticsCase{"worked_example", 1000, {500, 100, 120, 2000}, 100, 220, 2,
                       "Bytes/Cycle: 10.000 Min 9.091 Mean\n"},
        StatisticsCase{"sum_221_still_means_110", 1000, {500, 100, 121, 2000}, 100, 221, 2,
                       "Bytes/Cycle: 10.000 Min 9.091 Mean\n"},
        StatisticsCase{"first_run_fastest_never_enters_mean", 1000, {100, 200, 300}, 100, 500, 2,
                       "Bytes/Cycle: 10.000 Min 4.000 Mean\n"},
        StatisticsCase{"exactly_sixteen_times_is_rejected", 1600, {100, 1600, 1599}, 100, 1599, 1,
                       "Bytes/Cycle: 16.000 Min 1.001 Mean\n"},
        StatisticsCase{"integer_mean_drops_the_fraction", 1010, {100, 101, 102}, 100, 203, 2,
                       "Bytes/Cycle: 10.100 Min 10.000 Mean\n"},
        StatisticsCase{"early_rejection_is_not_reconsidered", 100, {1000, 16000, 10}, 10, 10, 1,
                       "Bytes/Cycle: 10.000 Min 10.000 Mean\n"},
        StatisticsCase{"early_acceptance_is_kept", 100, {1000, 15999, 10}, 10, 16009, 2,
                       "Bytes/Cycle: 10.000 Min 0.012 Mean\n"},
        StatisticsCase{"new_positive_minimum_is_accepted", 64, {50, 40, 30, 20}, 20, 90, 3,
                       "Bytes/Cycle: 3.200 Min 2.133 Mean\n"},
        // A reading that went backwards: nothing is accepted from then on, the
        // mean has no value, and a zero minimum gives an infinite rate.
        StatisticsCase{"zero_ticks", 100, {0, 5, 10}, 0, 0, 0, "Bytes/Cycle: inf Min nan Mean\n"},
        StatisticsCase{"negative_ticks", 100, {50, -4, 10}, -4, 0, 0, "Bytes/Cycle: -25.000 Min nan Mean\n"},
        StatisticsCase{"two_runs_second_too_slow", 512, {10, 160}, 10, 0, 0,
                       "Bytes/Cycle: 51.200 Min nan Mean\n"},
        // 16 x a huge minimum wraps negative, so nothing passes the filter.
        StatisticsCase{"minimum_whose_sixteenfold_wraps", 1, {max64 / 8, max64 / 8}, max64 / 8, 0, 0,
                       "Bytes/Cycle: 0.000 Min nan Mean\n"}),
    [](const testing::TestParamInfo<StatisticsCase> &info) { return std::string(info.param.name); });

TEST(TickDifference, IsTheWrappedSignedDistance)
{
    EXPECT_EQ(tick_difference(100, 350), 250);
    EXPECT_EQ(tick_difference(350, 100), -250);
    // Ten ticks reach the wrap to 0 and twenty more follow, hence 30.
    EXPECT_EQ(tick_difference(UINT64_MAX - 9, 20), 30);
    EXPECT_EQ(tick_difference(0, UINT64_MAX), -1);
}

} // namespace
