// The crossover rules on measurement tables made up by hand: where the
// second strategy takes over for good, when the answer is too unclear to
// give, and how one threshold follows from the modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tune/crossover.h"
#include "tools/tune/sample_statistics.h"

namespace {

constexpr std::uint64_t MiB = 1 << 20;

// Twelve trials spread by +-1% around a median; the same spread for both
// strategies of a size, as a slow spell meets both strategies of a trial.
std::vector<double> around(double median)
{
    std::vector<double> trials;
    for (const double spread : {0.99, 0.995, 1.0, 1.005, 1.01, 1.0}) {
        trials.push_back(median * spread);
        trials.push_back(median * spread);
    }
    return trials;
}

// Sizes 1, 2, 4 ... MiB with the two strategies' medians.
std::vector<SizeSamples> sweep(const std::vector<std::pair<double, double>> &medians)
{
    std::vector<SizeSamples> table;
    std::uint64_t size = MiB;
    for (const auto &[first, second] : medians) {
        table.push_back({size, around(first), around(second)});
        size *= 2;
    }
    return table;
}

Crossover crossover_of(const std::vector<SizeSamples> &table)
{
    return find_crossover(judge_sizes(table, 0.02));
}

TEST(SampleStatistics, MedianAndRelativeDeviationIgnoreOneWildRepetition)
{
    const SampleSummary summary = summarise_samples({10, 10.2, 9.8, 10.1, 1});
    EXPECT_DOUBLE_EQ(summary.median, 10);
    EXPECT_NEAR(summary.noise, 0.02, 1e-9); // deviations 0, 0.1, 0.2, 0.2 and 9
    EXPECT_DOUBLE_EQ(median_of({4, 1, 3, 2}), 2.5);
    EXPECT_DOUBLE_EQ(summarise_samples({}).median, 0);
}

struct CrossoverCase {
    const char *name;
    std::vector<std::pair<double, double>> medians; // (ordinary, non-temporal) per size from 1 MiB
    std::optional<std::uint64_t> from;
    const char *unclear_because;
};

const CrossoverCase crossover_cases[] = {
    {"CleanCrossover", {{50, 20}, {40, 25}, {20, 19.96}, {10, 14}, {8, 12}, {7, 10}}, 8 * MiB, ""},
    {"CrossoverAtTheFirstSize", {{10, 14}, {8, 12}}, MiB, ""},
    // Ahead but within the minimum effect above the first clear lead: never behind,
    // so at least as fast there.
    {"AheadWithinTheNoiseAboveTheLead", {{50, 20}, {10, 14}, {10, 10.03}, {8, 12}}, 2 * MiB, ""},
    {"NeverCrosses", {{50, 20}, {40, 25}, {20, 15}, {10, 8}}, std::nullopt,
     "non-temporal stores are slower at the largest size"},
    {"BehindWithinTheNoiseAtTheLargestSize", {{50, 20}, {10, 14}, {8, 7.98}}, std::nullopt,
     "non-temporal stores are behind, within the minimum effect, at the largest size"},
    {"NeverClearlyAhead", {{50, 20}, {10, 10.03}, {8, 8.02}}, std::nullopt,
     "non-temporal stores never lead beyond the minimum effect"},
    {"CrossesBackWithinTheNoise", {{50, 20}, {10, 12}, {10, 9.98}, {8, 10}, {7, 10}}, std::nullopt,
     "the curves cross back and forth within the minimum effect"},
    // Non-temporal stores lose clearly again after an early lead: that is a
    // measured shape, not noise, and the final crossover stands.
    {"ClearLossBetweenTwoLeads", {{50, 60}, {50, 20}, {10, 14}, {8, 12}}, 4 * MiB, ""},
};

class CrossoverTest : public ::testing::TestWithParam<CrossoverCase> {};

TEST_P(CrossoverTest, FindsTheSizeFromWhichTheSecondLeadsForGood)
{
    const Crossover found = crossover_of(sweep(GetParam().medians));
    EXPECT_EQ(found.from, GetParam().from);
    EXPECT_EQ(found.unclear_because, GetParam().unclear_because);
}

INSTANTIATE_TEST_SUITE_P(Tables, CrossoverTest, ::testing::ValuesIn(crossover_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Crossover, OneWildTrialDoesNotMoveTheAnswer)
{
    std::vector<SizeSamples> table = sweep({{50, 20}, {40, 25}, {20, 19.96}, {10, 14}, {8, 12}, {7, 10}});
    // A stall in one non-temporal trial at 16 MiB, and one lucky ordinary
    // trial at 32 MiB.
    table[4].second[2] = 1.5;
    table[5].first[0] = 30;
    const Crossover found = crossover_of(table);
    EXPECT_EQ(found.from, 8 * MiB);
}

TEST(Crossover, OneNoisySizeBehindInTheLeadMakesTheAnswerUnclear)
{
    std::vector<SizeSamples> table = sweep({{50, 20}, {10, 14}, {8, 12}, {7, 10}, {7, 10}});
    // At 8 MiB the pairs disagree by 30% and more, around a median that
    // puts non-temporal stores behind: the interval cannot decide there.
    table[3].first = {7, 4.9, 9.1, 5, 9, 7, 4.9, 9.1, 5, 9, 7, 4.9};
    table[3].second = {6.8, 4.8, 13, 9.5, 6, 6.8, 4.8, 13, 9.5, 6, 6.8, 4.8};
    const std::vector<SizeVerdict> verdicts = judge_sizes(table, 0.02);
    EXPECT_EQ(verdicts[3].leader, Leader::tie);
    EXPECT_EQ(verdicts[3].call, EffectCall::undecided);
    EXPECT_LT(verdicts[3].low, 0.98);
    EXPECT_GT(verdicts[3].high, 1.02);
    EXPECT_EQ(find_crossover(verdicts).from, std::nullopt);
}

TEST(Crossover, PairsTakenTogetherCancelASlowSpellThatHitBoth)
{
    // Every trial of both strategies is 20% faster or slower than the last,
    // yet within each trial non-temporal stores lead by 10%.
    std::vector<double> first;
    std::vector<double> second;
    for (int trial = 0; trial < 12; ++trial) {
        const double speed = 10 * (trial % 3 == 0 ? 1.0 : trial % 3 == 1 ? 1.2 : 0.8);
        first.push_back(speed);
        second.push_back(speed * 1.1);
    }
    const std::vector<SizeVerdict> verdicts = judge_sizes({{MiB, first, second}}, 0.02);
    EXPECT_NEAR(verdicts[0].ratio, 1.1, 1e-9);
    EXPECT_NEAR(verdicts[0].low, 1.1, 1e-9);
    EXPECT_EQ(verdicts[0].leader, Leader::second);
    EXPECT_EQ(verdicts[0].trials, 12u);
}

TEST(Crossover, ALeadNeedsTheWholeIntervalBeyondTheMinimumEffect)
{
    // Ratios of the twelve trials from `low` to `high` in equal steps: the
    // interval of twelve is the 3rd to the 10th of them.
    const auto spread_table = [](double low, double high) {
        std::vector<double> first(12, 10.0);
        std::vector<double> second;
        for (int trial = 0; trial < 12; ++trial) second.push_back(10 * (low + (high - low) * trial / 11));
        return std::vector<SizeSamples>{{MiB, first, second}};
    };
    struct LeadCase {
        double low, high, minimum_effect;
        Leader leader;
        EffectCall call;
    };
    for (const LeadCase &c : std::vector<LeadCase>{{1.03, 1.14, 0.02, Leader::second, EffectCall::faster},
                                                   {0.99, 1.10, 0.02, Leader::tie, EffectCall::undecided},
                                                   {1.03, 1.14, 0.06, Leader::tie, EffectCall::undecided},
                                                   {0.995, 1.006, 0.02, Leader::tie, EffectCall::equivalent},
                                                   {0.80, 0.91, 0.02, Leader::first, EffectCall::slower}}) {
        const SizeVerdict verdict = judge_sizes(spread_table(c.low, c.high), c.minimum_effect)[0];
        EXPECT_EQ(verdict.leader, c.leader) << c.low << " .. " << c.high;
        EXPECT_EQ(verdict.call, c.call) << c.low << " .. " << c.high;
        EXPECT_DOUBLE_EQ(verdict.margin, c.minimum_effect);
    }
}

TEST(Crossover, TooFewTrialsDecideNothing)
{
    // Five trials give no 95% interval, however clear their ratios.
    const std::vector<SizeSamples> table{{MiB, {10, 10, 10, 10, 10}, {20, 20, 20, 20, 20}}};
    const SizeVerdict verdict = judge_sizes(table, 0.02)[0];
    EXPECT_EQ(verdict.call, EffectCall::undecided);
    EXPECT_EQ(verdict.leader, Leader::tie);
    EXPECT_DOUBLE_EQ(verdict.ratio, 2);
}

TEST(Crossover, NothingMeasuredIsUnclear)
{
    EXPECT_EQ(find_crossover({}).from, std::nullopt);
}

TEST(LeadingRanges, ListsEachRunOfLeadingSizes)
{
    const auto verdicts = judge_sizes(sweep({{10, 9}, {10, 12}, {10, 12}, {10, 10}, {10, 13}, {10, 9}}), 0.02);
    const std::vector<LeadRange> ranges = leading_ranges(verdicts);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].from, 2 * MiB);
    EXPECT_EQ(ranges[0].to, 4 * MiB);
    EXPECT_EQ(ranges[1].from, 16 * MiB);
    EXPECT_EQ(ranges[1].to, 16 * MiB);
    EXPECT_TRUE(leading_ranges(judge_sizes(sweep({{10, 9}, {10, 10}}), 0.02)).empty());
}

const std::vector<std::uint64_t> grid{MiB, 2 * MiB, 4 * MiB, 8 * MiB, 16 * MiB};

TEST(Recommendation, IsTheMeasuredSizeBelowTheLaterCrossover)
{
    const ThresholdRecommendation recommendation =
        recommend_threshold(grid, {{"single thread", {16 * MiB, ""}}, {"all processors", {4 * MiB, ""}}});
    EXPECT_EQ(recommendation.threshold, 8 * MiB);
    EXPECT_EQ(recommendation.unclear_because, "");
}

TEST(Recommendation, IsHalfTheCrossoverAtTheBottomOfTheGrid)
{
    EXPECT_EQ(recommend_threshold(grid, {{"single thread", {MiB, ""}}}).threshold, MiB / 2);
}

TEST(Recommendation, IsNoneWhenAnyModeIsUnclear)
{
    const ThresholdRecommendation recommendation = recommend_threshold(
        grid, {{"single thread", {4 * MiB, ""}}, {"all processors", {std::nullopt, "the curves cross"}}});
    EXPECT_EQ(recommendation.threshold, std::nullopt);
    EXPECT_EQ(recommendation.unclear_because, "all processors: the curves cross");
    EXPECT_EQ(recommend_threshold(grid, {}).threshold, std::nullopt);
}

} // namespace
