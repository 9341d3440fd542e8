// The canary's arithmetic and the remark it makes on a sweep, on readings fed
// by hand: a run of three sweeps (two that walk memory, one in the caches),
// each bracketed by the readings before its first size and after its last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/canary/canary_log.h"
#include "tools/tune/canary_rule.h"

namespace {

TEST(CanarySpreadTest, IsTheSlowestOverTheFastestMinusOne)
{
    EXPECT_DOUBLE_EQ(spread_of_rates({80, 40, 60}), 1.0); // the slowest took twice as long
    EXPECT_DOUBLE_EQ(spread_of_rates({50, 50}), 0.0);
    EXPECT_DOUBLE_EQ(spread_of_rates({50}), 0.0);
    EXPECT_DOUBLE_EQ(spread_of_rates({}), 0.0);
    // A failed reading (no ticks) is no reading.
    EXPECT_NEAR(spread_of_rates({0, 50, 55}), 0.1, 1e-12);
}

TEST(CanarySpreadTest, SpansTheSamplesAskedFor)
{
    CanaryLog log;
    for (const CanarySample sample : {CanarySample{80, 8}, {80, 8}, {40, 8}, {80, 4}}) log.add(sample);
    const CanarySpread whole = log.spread();
    EXPECT_DOUBLE_EQ(whole.cache, 1.0);
    EXPECT_DOUBLE_EQ(whole.memory, 1.0);
    EXPECT_EQ(whole.samples, 4u);
    const CanarySpread first_two = log.spread(0, 2);
    EXPECT_DOUBLE_EQ(first_two.cache, 0.0);
    EXPECT_EQ(first_two.samples, 2u);
    EXPECT_DOUBLE_EQ(log.spread(2, 100).cache, 1.0); // past the end: to the last sample
    EXPECT_EQ(canary_summary(log.spread(0, 3)), "cache 100.0%, memory 0.0% over 3 samples");
}

// Ten readings: the store-kind sweeps from 0 to 3 and 3 to 6 (memory), the
// string-move sweep from 6 to 9 (caches).
struct CanaryReadings {
    std::vector<CanarySample> samples;
};

std::vector<std::string> objections(const CanaryReadings &run, double margin)
{
    CanaryLog log;
    for (const CanarySample &sample : run.samples) log.add(sample);
    const std::vector<SweepWindow> windows = {{"the store-kind sweep on 1 thread", true, 0, 3},
                                              {"the store-kind sweep on 2 threads", true, 3, 6},
                                              {"the string-move sweep", false, 6, 9}};
    std::vector<std::string> found;
    for (const SweepWindow &window : windows) found.push_back(canary_remark(sweep_canary(log, window), margin));
    return found;
}

CanaryReadings steady_run()
{
    CanaryReadings run;
    for (int i = 0; i < 10; ++i) run.samples.push_back({76.0 + (i % 3) * 0.4, 9.0 + (i % 2) * 0.1});
    return run;
}

TEST(CanaryRuleTest, ASteadyRunGivesNoRemark)
{
    for (const std::string &objection : objections(steady_run(), 0.04)) EXPECT_EQ(objection, "");
}

TEST(CanaryRuleTest, ACacheCanaryHalvingMidwayIsRemarkedOnTheSweepsItSpans)
{
    CanaryReadings run = steady_run();
    for (std::size_t i = 4; i < run.samples.size(); ++i) run.samples[i].cache /= 2;
    const std::vector<std::string> found = objections(run, 0.04);
    EXPECT_EQ(found[0], "");
    EXPECT_EQ(found[1], "the machine's speed moved by 100% during the store-kind sweep on 2 threads");
    // Halved from its first reading on, the last sweep saw the machine steady.
    EXPECT_EQ(found[2], "");
}

TEST(CanaryRuleTest, TheMemoryCanaryAloneConcernsOnlyTheSweepsThatMeasureMemory)
{
    CanaryReadings run = steady_run();
    run.samples[2].memory /= 2;
    run.samples[7].memory /= 2;
    const std::vector<std::string> found = objections(run, 0.04);
    EXPECT_NE(found[0], "");
    EXPECT_EQ(found[1], "");
    EXPECT_EQ(found[2], "") << "the string-move sweep stays in the caches";
}

TEST(CanaryRuleTest, OnlyAMoveBeyondTheMarginIsRemarked)
{
    CanaryReadings run = steady_run();
    run.samples[1].cache *= 0.95; // about 5.5% slower
    EXPECT_NE(objections(run, 0.04)[0], "") << "beyond a 4% margin";
    EXPECT_EQ(objections(run, 0.06)[0], "") << "within a 6% margin";
}

} // namespace
