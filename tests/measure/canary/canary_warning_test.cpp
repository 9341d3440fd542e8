// What makes the suite's canary warn, on readings fed by hand: the middle of
// the readings, not their extremes, and the processor share of the run's
// slowest tenth; and what the warning says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "measure/canary/canary.h"
#include "measure/canary/canary_warning.h"

namespace {

CanaryLog log_of(const std::vector<CanarySample> &samples)
{
    CanaryLog log;
    for (const CanarySample &sample : samples) log.add(sample);
    return log;
}

// Forty steady readings (cache 95 to 98, memory 7.9 to 8.1, the processor
// the run's own), then changed as a case asks.
std::vector<CanarySample> steady(int count = 40)
{
    std::vector<CanarySample> samples;
    for (int i = 0; i < count; ++i) samples.push_back({95.0 + i % 4, 7.9 + 0.1 * (i % 3), 0.99});
    return samples;
}

TEST(CanaryWarningTest, QuantilesTakeTheNearestRank)
{
    EXPECT_DOUBLE_EQ(quantile({5, 1, 3, 2, 4}, 0.5), 3);
    EXPECT_DOUBLE_EQ(quantile({5, 1, 3, 2, 4}, 0.0), 1);
    EXPECT_DOUBLE_EQ(quantile({5, 1, 3, 2, 4}, 1.0), 5);
    EXPECT_DOUBLE_EQ(quantile({7}, 0.1), 7);
    EXPECT_DOUBLE_EQ(quantile({}, 0.1), 0);
}

TEST(CanaryWarningTest, WarnsOnWhatMovedTheMiddleOfTheRunNotOnOneOddReading)
{
    struct Case {
        const char *what;
        std::vector<CanarySample> samples;
        bool warns;
    };
    std::vector<Case> cases;
    cases.push_back({"steady", steady(), false});
    std::vector<CanarySample> one_odd = steady();
    one_odd[17] = {20, 1, 0.3}; // one slow second: the extremes move, the middle does not
    cases.push_back({"one odd reading", one_odd, false});
    std::vector<CanarySample> shared = steady();
    for (int i = 20; i < 40; ++i) shared[i].share = 0.5; // half the run beside a busy loop
    cases.push_back({"processor shared for half the run", shared, true});
    std::vector<CanarySample> slower_cache = steady();
    for (int i = 20; i < 40; ++i) slower_cache[i].cache *= 0.8;
    cases.push_back({"cache copy 20% slower for half the run", slower_cache, true});
    std::vector<CanarySample> slower_memory = steady();
    for (int i = 0; i < 10; ++i) slower_memory[i].memory *= 0.5;
    cases.push_back({"memory copy half as fast for a quarter of the run", slower_memory, true});
    std::vector<CanarySample> first_share = steady();
    first_share[0].share = 0; // the first reading has no interval before it
    cases.push_back({"the first reading's share", first_share, false});
    for (const Case &row : cases) {
        const CanaryMoves moves = canary_moves(log_of(row.samples));
        EXPECT_EQ(canary_warns(moves), row.warns) << row.what << ": " << canary_moves_text(moves);
        EXPECT_EQ(moves.samples, row.samples.size());
    }
}

TEST(CanaryWarningTest, FailedReadingsAreLeftOutAndFewReadingsStillJudge)
{
    std::vector<CanarySample> samples = steady(10);
    samples[3].cache = 0;
    EXPECT_FALSE(canary_warns(canary_moves(log_of(samples))));
    EXPECT_FALSE(canary_warns(canary_moves(log_of({}))));
    EXPECT_TRUE(canary_warns(canary_moves(log_of({{95, 8, 1}, {50, 8, 1}}))));
}

TEST(CanaryWarningTest, TheLineSaysWhichFiguresToReadWithCareAndThatPairedRatiosStand)
{
    std::vector<CanarySample> samples = steady();
    for (CanarySample &sample : samples) sample.share = 0.5;
    const std::string line = canary_warning_line(canary_moves(log_of(samples)));
    EXPECT_EQ(line.rfind("copy_suite: the machine was not steady during this run (canary: cache ", 0), 0u) << line;
    EXPECT_NE(line.find("processor share 50.0%"), std::string::npos) << line;
    EXPECT_NE(line.find("read the figures of single routines"), std::string::npos) << line;
    EXPECT_NE(line.find("the paired ratios"), std::string::npos) << line;
    EXPECT_NE(line.find("are not affected"), std::string::npos) << line;
}

// A real canary on a thread that only reads it: its share is the thread's
// own, whole unless the processor was taken (never above 1).
TEST(CanaryWarningTest, ARealCanaryReadsAShareBetweenZeroAndOne)
{
    Canary canary(select_copy_variant());
    const CanarySample first = canary.sample();
    const CanarySample second = canary.sample();
    EXPECT_DOUBLE_EQ(first.share, 1.0);
    EXPECT_GT(second.share, 0.0);
    EXPECT_LE(second.share, 1.0);
    EXPECT_GT(second.cache, 0.0);
    EXPECT_GT(second.memory, 0.0);
}

} // namespace
