// The engine on timings made up by hand: what it judges from fed trials, and
// its loop driven by contenders that return fixed or scripted durations (no
// clock is read for any result here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "measure/compare/comparison.h"

namespace {

TEST(JudgeTrials, RatiosAreReferenceTimeOverContenderTime)
{
    // Twelve trials: the second contender takes half the time (twice as
    // fast), the third 1% longer (equivalent at 2%), trial 5's spell hits
    // all three alike.
    std::vector<std::vector<double>> times(3);
    for (int t = 0; t < 12; ++t) {
        const double spell = t == 5 ? 3.0 : 1.0;
        times[0].push_back(100 * spell);
        times[1].push_back(50 * spell);
        times[2].push_back(101 * spell);
    }
    const std::vector<ContenderResult> results = judge_trials({"reference", "twice", "alike"}, times, 0.02);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].name, "reference");
    EXPECT_DOUBLE_EQ(results[0].median_ratio, 1);
    EXPECT_EQ(results[0].call, EffectCall::equivalent);
    EXPECT_DOUBLE_EQ(results[0].median_time, 100);
    EXPECT_DOUBLE_EQ(results[1].median_ratio, 2);
    EXPECT_DOUBLE_EQ(results[1].low, 2);
    EXPECT_DOUBLE_EQ(results[1].high, 2);
    EXPECT_EQ(results[1].call, EffectCall::faster);
    EXPECT_EQ(results[1].trials, 12u);
    EXPECT_DOUBLE_EQ(results[1].median_time, 50);
    EXPECT_NEAR(results[2].median_ratio, 100.0 / 101, 1e-12);
    EXPECT_EQ(results[2].call, EffectCall::equivalent);
}

TEST(JudgeTrials, TrialsWithoutATimingAreLeftOut)
{
    // A timing of 0 (a clock that did not move) leaves its trial out of the
    // ratios, never a division by zero.
    std::vector<std::vector<double>> times{{10, 10, 0, 10, 10, 10, 10, 10}, {5, 5, 5, 0, 5, 5, 5, 5}};
    const std::vector<ContenderResult> results = judge_trials({"a", "b"}, times, 0.02);
    EXPECT_EQ(results[1].trials, 6u);
    EXPECT_DOUBLE_EQ(results[1].median_ratio, 2);
    EXPECT_TRUE(std::isfinite(results[1].low));
}

// A contender whose timings come from a script, repeated; counts its calls.
struct Scripted {
    std::vector<double> script;
    std::size_t calls = 0;
    ContenderTiming timing()
    {
        return [this] { return script[calls++ % script.size()]; };
    }
};

ComparisonOptions options_with(std::size_t minimum, std::size_t maximum)
{
    ComparisonOptions options;
    options.stopping = {minimum, maximum, 1e9}; // the clock never stops these
    options.warmup_trials = 2;
    return options;
}

TEST(CompareContenders, StopsAtTheFirstLookWhereEveryIntervalDecides)
{
    Scripted reference{{100}};
    Scripted faster{{80}};
    Scripted same{{100.5}};
    const Comparison comparison = compare_contenders(
        {{"reference", reference.timing()}, {"faster", faster.timing()}, {"same", same.timing()}}, options_with(12, 1000));
    EXPECT_EQ(comparison.stopped_by, StopReason::decided);
    EXPECT_EQ(comparison.trials, 12u);
    // Every contender once a trial, warm-up trials included.
    EXPECT_EQ(reference.calls, 14u);
    EXPECT_EQ(faster.calls, 14u);
    EXPECT_EQ(same.calls, 14u);
    ASSERT_EQ(comparison.contenders.size(), 3u);
    EXPECT_EQ(comparison.contenders[1].name, "faster");
    EXPECT_EQ(comparison.contenders[1].call, EffectCall::faster);
    EXPECT_DOUBLE_EQ(comparison.contenders[1].median_ratio, 1.25);
    EXPECT_EQ(comparison.contenders[2].call, EffectCall::equivalent);
}

TEST(CompareContenders, AnIntervalThatStraddlesTheEffectKeepsAddingTrials)
{
    // Ratios alternate 0.9 and 1.1 around a median of 1: the interval stays
    // [0.9, 1.1] and never decides, so the run goes to the cap.
    Scripted reference{{100}};
    Scripted wavering{{100 / 0.9, 100 / 1.1}};
    const Comparison comparison =
        compare_contenders({{"reference", reference.timing()}, {"wavering", wavering.timing()}}, options_with(12, 200));
    EXPECT_EQ(comparison.stopped_by, StopReason::trial_cap);
    EXPECT_EQ(comparison.trials, 200u);
    EXPECT_EQ(comparison.contenders[1].call, EffectCall::undecided);
    EXPECT_EQ(comparison.contenders[1].trials, 200u);
}

TEST(CompareContenders, TheBudgetEndsAComparisonThatCannotDecide)
{
    Scripted reference{{100}};
    Scripted wavering{{100 / 0.9, 100 / 1.1}};
    ComparisonOptions options = options_with(12, 1000000);
    options.stopping.budget_seconds = 0; // spent at once
    const Comparison comparison =
        compare_contenders({{"reference", reference.timing()}, {"wavering", wavering.timing()}}, options);
    EXPECT_EQ(comparison.stopped_by, StopReason::budget_spent);
    EXPECT_EQ(comparison.trials, 1u);
    EXPECT_EQ(comparison.contenders[1].call, EffectCall::undecided);
    EXPECT_TRUE(std::isinf(comparison.contenders[1].low));
}

TEST(CompareContenders, FurtherCallsMustDecideTooAndSeeEveryTiming)
{
    // The contenders decide at once; the further call stays undecided until
    // 40 trials have been taken.
    Scripted reference{{100}};
    Scripted faster{{80}};
    std::size_t seen = 0;
    ComparisonOptions options = options_with(12, 1000);
    options.also_decide = [&](const std::vector<std::vector<double>> &times) {
        seen = times.at(1).size();
        return std::vector<EffectCall>{times[0].size() >= 40 ? EffectCall::faster : EffectCall::undecided};
    };
    const Comparison comparison =
        compare_contenders({{"reference", reference.timing()}, {"faster", faster.timing()}}, options);
    EXPECT_EQ(comparison.stopped_by, StopReason::decided);
    EXPECT_GE(comparison.trials, 40u);
    EXPECT_EQ(seen, comparison.trials);
    ASSERT_EQ(comparison.times.size(), 2u);
    EXPECT_EQ(comparison.times[1], std::vector<double>(comparison.trials, 80.0));
}

TEST(CompareContenders, TheClockTimesWorkThatDoesNotTimeItself)
{
    int runs = 0;
    const ContenderTiming timing = timed_by_clock([&] { ++runs; });
    EXPECT_GE(timing(), 0);
    EXPECT_EQ(runs, 1);
}

} // namespace
