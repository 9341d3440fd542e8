// What copylib_tune recommends from hand-made tables: the ranges each
// strategy gets, the one line that applies them, the sizes left undecided
// that stop the threshold or cut a range short, and the canary, reported but
// declining nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/tune/tune_recommendation.h"

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

// Twelve trials spread by +-1% around a median; the same spread for every
// strategy of a size, as a slow spell meets every strategy of a trial.
std::vector<double> around(double median)
{
    std::vector<double> trials;
    for (const double spread : {0.99, 0.995, 1.0, 1.005, 1.01, 1.0}) {
        trials.push_back(median * spread);
        trials.push_back(median * spread);
    }
    return trials;
}

// Trials whose ratios to the reference's spread from `low` to `high`: the
// interval of twelve is the 3rd to the 10th of them.
std::vector<double> wavering(double median, double low, double high)
{
    std::vector<double> trials;
    for (int trial = 0; trial < 12; ++trial) trials.push_back(median * (low + (high - low) * trial / 11));
    return trials;
}

using Medians = std::map<Strategy, double>;

SizeRates rates_at(std::uint64_t size, const Medians &medians)
{
    SizeRates rates{size, {}, {}};
    for (const auto &[strategy, median] : medians) {
        rates.strategies.push_back(strategy);
        rates.rates.push_back(around(median));
    }
    return rates;
}

TuneSchedule small_plan()
{
    TuneSchedule plan{};
    plan.threshold_sizes = {256 * KiB, 512 * KiB, MiB, 2 * MiB, 4 * MiB};
    plan.hot_sizes = {256, 1 * KiB, 4 * KiB, 32 * KiB, 128 * KiB};
    return plan;
}

// The variant leads everywhere but: the medium path at 256 and 1K, REP MOVSB
// at 32K and 128K (hot) and from 2M on (walked); non-temporal stores from 1M.
TuneMeasurements measured_run()
{
    TuneMeasurements measured;
    const std::map<std::uint64_t, Medians> hot = {
        {256, {{Strategy::ordinary, 20}, {Strategy::string_move, 10}, {Strategy::medium, 24}}},
        {1 * KiB, {{Strategy::ordinary, 46}, {Strategy::string_move, 32}, {Strategy::medium, 56}}},
        {4 * KiB, {{Strategy::ordinary, 72}, {Strategy::string_move, 45}, {Strategy::medium, 70}}},
        {32 * KiB, {{Strategy::ordinary, 38}, {Strategy::string_move, 48}}},
        {128 * KiB, {{Strategy::ordinary, 31}, {Strategy::string_move, 45}}},
    };
    for (const auto &[size, medians] : hot) measured.hot.push_back(rates_at(size, medians));
    const std::map<std::uint64_t, Medians> walked = {
        {256 * KiB, {{Strategy::ordinary, 30}, {Strategy::nontemporal, 10}, {Strategy::string_move, 25}}},
        {512 * KiB, {{Strategy::ordinary, 25}, {Strategy::nontemporal, 12}, {Strategy::string_move, 24}}},
        {MiB, {{Strategy::ordinary, 10}, {Strategy::nontemporal, 12}, {Strategy::string_move, 11}}},
        {2 * MiB, {{Strategy::ordinary, 8}, {Strategy::nontemporal, 10}, {Strategy::string_move, 13}}},
        {4 * MiB, {{Strategy::ordinary, 7}, {Strategy::nontemporal, 9}, {Strategy::string_move, 12}}},
    };
    for (const auto &[size, medians] : walked) measured.walked_single.push_back(rates_at(size, medians));
    measured.walked_all = measured.walked_single;
    measured.walked_single_canary = {"the store-kind sweep on 1 thread", true, {0.002, 0.003, 6}};
    measured.walked_all_canary = {"the store-kind sweep on 2 threads", true, {0.002, 0.003, 6}};
    measured.hot_canary = {"the same-blocks sweep", false, {0.002, 0.003, 6}};
    return measured;
}

TuneRecommendation recommendation_for(const TuneMeasurements &measured)
{
    return recommend(small_plan(), measured, judge_measurements(measured, 0.02));
}

TEST(TuneRecommendation, ASteadyRunGivesEachStrategyTheSizesWhereItLeads)
{
    const TuneRecommendation recommendation = recommendation_for(measured_run());
    ASSERT_TRUE(recommendation.threshold.threshold);
    EXPECT_EQ(*recommendation.threshold.threshold, 512 * KiB);
    // From the first size where it leads to the next size measured; the hot
    // run up to the walked sizes joins the walked one, which runs off the top.
    EXPECT_EQ(recommendation.medium, (std::vector<PlanRange>{{256, 4 * KiB}}));
    EXPECT_EQ(recommendation.string_move, (std::vector<PlanRange>{{32 * KiB, 256 * KiB}, {2 * MiB, 0}}));
    EXPECT_EQ(apply_line(recommendation),
              "export COPYLIB_NONTEMPORAL_THRESHOLD=512K COPYLIB_STRING_MOVE=32K-256K,2M- COPYLIB_MEDIUM_COPY=256-4K");
    EXPECT_TRUE(recommendation.undecided.threshold.empty());
    EXPECT_TRUE(recommendation.undecided.string_move.empty());
    EXPECT_TRUE(recommendation.undecided.medium.empty());
    EXPECT_EQ(recommendation.canary_remarks, "");
}

TEST(TuneRecommendation, TheFasterOfTwoLeadersWinsASize)
{
    TuneMeasurements measured = measured_run();
    // At 4K both lead the variant; REP MOVSB is the faster.
    measured.hot[2] = rates_at(4 * KiB, {{Strategy::ordinary, 40}, {Strategy::string_move, 60}, {Strategy::medium, 50}});
    const TuneRecommendation recommendation = recommendation_for(measured);
    EXPECT_EQ(recommendation.medium, (std::vector<PlanRange>{{256, 4 * KiB}}));
    EXPECT_EQ(recommendation.string_move, (std::vector<PlanRange>{{4 * KiB, 256 * KiB}, {2 * MiB, 0}}));
}

// Where both medium widths were measured, each size goes to the faster one
// that leads the variant, and the ranges name their width.
TEST(TuneRecommendation, EachMediumWidthTakesTheSizesWhereItIsFaster)
{
    TuneMeasurements measured = measured_run();
    measured.hot[0] = rates_at(256, {{Strategy::ordinary, 20}, {Strategy::string_move, 10}, {Strategy::medium, 24},
                                     {Strategy::medium_32, 30}});
    measured.hot[1] = rates_at(1 * KiB, {{Strategy::ordinary, 46}, {Strategy::string_move, 32},
                                         {Strategy::medium, 56}, {Strategy::medium_32, 50}});
    const TuneRecommendation recommendation = recommendation_for(measured);
    EXPECT_EQ(recommendation.medium, (std::vector<PlanRange>{{256, 1 * KiB, 32}, {1 * KiB, 4 * KiB}}));
    EXPECT_EQ(apply_line(recommendation), "export COPYLIB_NONTEMPORAL_THRESHOLD=512K "
                                          "COPYLIB_STRING_MOVE=32K-256K,2M- COPYLIB_MEDIUM_COPY=256-1K:32,1K-4K");
}

// A size where the medium path ties the variant within the minimum effect
// joins the medium runs on both sides of it into one range; at a run's end
// it stays with the variant.
TEST(TuneRecommendation, AnEquivalentSizeBetweenTwoLeadsOfAStrategyJoinsThem)
{
    TuneMeasurements measured = measured_run();
    measured.hot[1] = rates_at(1 * KiB, {{Strategy::ordinary, 46}, {Strategy::string_move, 32}, {Strategy::medium, 46.2}});
    measured.hot[2] = rates_at(4 * KiB, {{Strategy::ordinary, 72}, {Strategy::string_move, 45}, {Strategy::medium, 80}});
    EXPECT_EQ(recommendation_for(measured).medium, (std::vector<PlanRange>{{256, 32 * KiB}}));

    measured = measured_run();
    measured.hot[2] = rates_at(4 * KiB, {{Strategy::ordinary, 72}, {Strategy::string_move, 45}, {Strategy::medium, 72.3}});
    EXPECT_EQ(recommendation_for(measured).medium, (std::vector<PlanRange>{{256, 4 * KiB}}));

    // Behind, not tied: the gap stays.
    measured = measured_run();
    measured.hot[1] = rates_at(1 * KiB, {{Strategy::ordinary, 46}, {Strategy::string_move, 32}, {Strategy::medium, 40}});
    measured.hot[2] = rates_at(4 * KiB, {{Strategy::ordinary, 72}, {Strategy::string_move, 45}, {Strategy::medium, 80}});
    EXPECT_EQ(recommendation_for(measured).medium, (std::vector<PlanRange>{{256, 1 * KiB}, {4 * KiB, 32 * KiB}}));
}

TEST(TuneRecommendation, SizesCutShortByMemoryBoundTheLastRange)
{
    TuneSchedule plan = small_plan();
    plan.capped_by_memory = true;
    const TuneMeasurements measured = measured_run();
    const TuneRecommendation recommendation = recommend(plan, measured, judge_measurements(measured, 0.02));
    EXPECT_EQ(recommendation.string_move.back(), (PlanRange{2 * MiB, 8 * MiB}));
}

TEST(TuneRecommendation, NothingToRecommendGivesNoLine)
{
    TuneMeasurements measured = measured_run();
    for (SizeRates &size : measured.hot) size = rates_at(size.size, {{Strategy::ordinary, 50}, {Strategy::string_move, 20}});
    for (SizeRates &size : measured.walked_single)
        size = rates_at(size.size, {{Strategy::ordinary, 20}, {Strategy::nontemporal, 10}, {Strategy::string_move, 10}});
    measured.walked_all = measured.walked_single;
    const TuneRecommendation recommendation = recommendation_for(measured);
    EXPECT_FALSE(recommendation.threshold.threshold);
    EXPECT_TRUE(recommendation.string_move.empty());
    EXPECT_TRUE(recommendation.medium.empty());
    EXPECT_EQ(apply_line(recommendation), "");
}

TEST(TuneRecommendation, TheCanaryMovingDuringDecidedSweepsDeclinesNothing)
{
    // Both kinds of the canary halved during every sweep: the intervals
    // decided regardless, so the whole plan stands and the note says how
    // rough the ride was.
    TuneMeasurements measured = measured_run();
    for (SweepCanary *sweep : {&measured.walked_single_canary, &measured.walked_all_canary, &measured.hot_canary}) {
        sweep->spread.cache = 1.0;
        sweep->spread.memory = 1.0;
    }
    const TuneRecommendation recommendation = recommendation_for(measured);
    EXPECT_EQ(apply_line(recommendation), apply_line(recommendation_for(measured_run())));
    EXPECT_EQ(recommendation.canary_remarks,
              "the machine's speed moved by 100% during the store-kind sweep on 1 thread; the machine's speed "
              "moved by 100% during the store-kind sweep on 2 threads; the machine's speed moved by 100% during "
              "the same-blocks sweep");
    EXPECT_NE(recommendation_note(recommendation).find("the paired intervals decided regardless"), std::string::npos);
}

TEST(TuneRecommendation, AnUndecidedSizeAtABoundStopsThePartItCouldMove)
{
    // At 1M (the crossover) non-temporal stores' interval straddles both
    // 1 - e and 1 + e: a lead there or a loss would move the threshold.
    TuneMeasurements measured = measured_run();
    for (std::vector<SizeRates> *sweep : {&measured.walked_single, &measured.walked_all}) {
        (*sweep)[2].rates[0] = std::vector<double>(12, 10);
        (*sweep)[2].rates[1] = wavering(10, 0.9, 1.1);
    }
    measured.walked_single[2].rates[2] = around(8); // REP MOVSB clearly behind either store kind
    const TuneRecommendation recommendation = recommendation_for(measured);
    EXPECT_FALSE(recommendation.threshold.threshold);
    ASSERT_EQ(recommendation.undecided.threshold.size(), 2u);
    EXPECT_EQ(recommendation.undecided.threshold[0].verdict.size, MiB);
    const std::string note = recommendation_note(recommendation);
    EXPECT_NE(note.find("the threshold is left out: sizes undecided after their budget could move it (1M "
                        "non-temporal / ordinary, 1 thread: 1.000 [0.936, 1.064] after 12 trials; 1M non-temporal "
                        "/ ordinary, all processors: 1.000 [0.936, 1.064] after 12 trials)"),
              std::string::npos)
        << note;
    // The other parts stand.
    EXPECT_EQ(recommendation.medium, (std::vector<PlanRange>{{256, 4 * KiB}}));
    EXPECT_EQ(recommendation.string_move, (std::vector<PlanRange>{{32 * KiB, 256 * KiB}, {2 * MiB, 0}}));
}

// The run with one strategy's trials at 256 bytes (hot) spread from `low`
// to `high` of the variant: undecided there.
TuneMeasurements wavering_at_256(std::size_t strategy, double low, double high)
{
    TuneMeasurements measured = measured_run();
    measured.hot[0].rates[strategy] = wavering(20, low, high);
    return measured;
}

constexpr std::size_t hot_string_move = 1;
constexpr std::size_t hot_medium = 2;

TEST(TuneRecommendation, AnUndecidedSizeAtACrossoverTakesTheSideItsIntervalAllows)
{
    // At 1M, between ordinary stores' lead at 512K and non-temporal stores'
    // at 2M: non-temporal / ordinary from 0.985 to 1.05 over the trials,
    // undecided, but non-temporal stores cost at most 2% there: the
    // threshold is the steady run's.
    TuneMeasurements measured = measured_run();
    for (std::vector<SizeRates> *sweep : {&measured.walked_single, &measured.walked_all}) {
        (*sweep)[2].rates[0] = std::vector<double>(12, 10);
        (*sweep)[2].rates[1] = wavering(10, 0.985, 1.05);
    }
    ASSERT_EQ(judge_measurements(measured, 0.02).stores_single[2].call, EffectCall::undecided);
    const TuneRecommendation taken = recommendation_for(measured);
    ASSERT_TRUE(taken.threshold.threshold);
    EXPECT_EQ(*taken.threshold.threshold, *recommendation_for(measured_run()).threshold.threshold);
    EXPECT_TRUE(taken.undecided.threshold.empty());

    // Mirrored, 0.95 to 1.015: ordinary stores cost at most 2% there, and
    // non-temporal stores pay from 2M only.
    for (std::vector<SizeRates> *sweep : {&measured.walked_single, &measured.walked_all})
        (*sweep)[2].rates[1] = wavering(10, 0.95, 1.015);
    ASSERT_EQ(judge_measurements(measured, 0.02).stores_single[2].call, EffectCall::undecided);
    const TuneRecommendation kept = recommendation_for(measured);
    ASSERT_TRUE(kept.threshold.threshold);
    EXPECT_GT(*kept.threshold.threshold, *taken.threshold.threshold);
    EXPECT_TRUE(kept.undecided.threshold.empty());
}

TEST(TuneRecommendation, AnUndecidedSizeInsideARangeTakesItsNeighboursAnswer)
{
    // At 256 the medium path's interval (0.99 to 1.08 of the variant) cannot
    // decide, but its one neighbour (1K) gives it the size and the interval
    // shows it costs at most 2% there: the range stays whole.
    const TuneMeasurements measured = wavering_at_256(hot_medium, 0.97, 1.10);
    ASSERT_EQ(judge_measurements(measured, 0.02).medium_hot[0].call, EffectCall::undecided);
    const TuneRecommendation recommendation = recommendation_for(measured);
    EXPECT_EQ(recommendation.medium, (std::vector<PlanRange>{{256, 4 * KiB}}));
    EXPECT_TRUE(recommendation.undecided.medium.empty());
    // Wider, down to 0.9: the medium path might lose 10% there, so the size
    // is not settled. It lies below the decided range from 1K, which a lead
    // there could only extend: the range from 1K stands.
    const TuneRecommendation cut = recommendation_for(wavering_at_256(hot_medium, 0.85, 1.10));
    EXPECT_EQ(cut.medium, (std::vector<PlanRange>{{1 * KiB, 4 * KiB}}));
    ASSERT_EQ(cut.undecided.medium.size(), 1u);
    EXPECT_EQ(cut.undecided.medium[0].verdict.size, 256u);
    EXPECT_NE(apply_line(cut).find("COPYLIB_MEDIUM_COPY=1K-4K"), std::string::npos) << apply_line(cut);
    EXPECT_NE(recommendation_note(cut).find("COPYLIB_MEDIUM_COPY keeps to the sizes decided: sizes undecided after "
                                            "their budget could move its bounds (256 medium / variant"),
              std::string::npos)
        << recommendation_note(cut);
}

// An undecided size cuts short the range it lies inside, and only that one;
// one outside every range (the top of the walk, where trials are long and
// few) leaves the ranges below it whole.
TEST(TuneRecommendation, AnUndecidedSizeCutsShortOnlyTheRangeItLiesIn)
{
    // REP MOVSB at 4M, the largest size walked: 0.85 to 1.3 of the faster
    // store kind. A lead there would only carry the range from 2M on.
    TuneMeasurements top = measured_run();
    top.walked_single[4].rates[2] = wavering(9, 0.85, 1.3);
    const TuneRecommendation at_top = recommendation_for(top);
    ASSERT_EQ(at_top.undecided.string_move.size(), 1u);
    EXPECT_EQ(at_top.undecided.string_move[0].verdict.size, 4 * MiB);
    EXPECT_EQ(at_top.string_move, (std::vector<PlanRange>{{32 * KiB, 256 * KiB}, {2 * MiB, 4 * MiB}}));
    EXPECT_EQ(at_top.medium, (std::vector<PlanRange>{{256, 4 * KiB}}));

    // At 32K, where REP MOVSB leads by 26%, the medium path measured too and
    // undecided, from 0.7 to 1.9 of the variant (median 1.3): a lead there
    // would take the size from REP MOVSB, so its range from 32K is dropped;
    // the medium path's range below stands, and so does REP MOVSB's from 2M.
    TuneMeasurements inside = measured_run();
    inside.hot[3].strategies.push_back(Strategy::medium);
    inside.hot[3].rates.push_back(wavering(38, 0.7, 1.9));
    const TuneRecommendation cut = recommendation_for(inside);
    ASSERT_EQ(judge_measurements(inside, 0.02).medium_hot.back().call, EffectCall::undecided);
    ASSERT_EQ(cut.undecided.string_move.size(), 1u);
    EXPECT_EQ(cut.undecided.string_move[0].verdict.size, 32 * KiB);
    EXPECT_EQ(cut.string_move, (std::vector<PlanRange>{{2 * MiB, 0}}));
    EXPECT_EQ(cut.medium, (std::vector<PlanRange>{{256, 4 * KiB}}));
    EXPECT_NE(apply_line(cut).find("COPYLIB_STRING_MOVE=2M-"), std::string::npos) << apply_line(cut);
}

TEST(TuneRecommendation, AnUndecidedSizeNoOutcomeOfWhichMovesThePlanStopsNothing)
{
    // REP MOVSB at 256 undecided over a wide interval (0.46 to 1.04 of the
    // variant): not settled (it might lose by more than 2%), but even a lead
    // there leaves the size to the medium path, which leads by more: every
    // outcome leaves the plan as it is.
    const TuneMeasurements measured = wavering_at_256(hot_string_move, 0.3, 1.2);
    ASSERT_EQ(judge_measurements(measured, 0.02).string_move_hot[0].call, EffectCall::undecided);
    const TuneRecommendation recommendation = recommendation_for(measured);
    EXPECT_TRUE(recommendation.undecided.string_move.empty());
    EXPECT_TRUE(recommendation.undecided.medium.empty());
    EXPECT_EQ(apply_line(recommendation), apply_line(recommendation_for(measured_run())));
}

TEST(TuneRecommendation, MoreRangesThanTheLibraryTakesAreLeftOutWithTheirReason)
{
    // REP MOVSB leads at every other hot size: ten ranges, more than eight.
    TuneSchedule plan = small_plan();
    plan.hot_sizes.clear();
    TuneMeasurements measured = measured_run();
    measured.hot.clear();
    for (std::uint64_t i = 0; i < 20; ++i) {
        const std::uint64_t size = 256 + 64 * i;
        plan.hot_sizes.push_back(size);
        measured.hot.push_back(
            rates_at(size, {{Strategy::ordinary, 40}, {Strategy::string_move, i % 2 == 0 ? 60.0 : 20.0}}));
    }
    const TuneRecommendation recommendation = recommend(plan, measured, judge_measurements(measured, 0.02));
    EXPECT_TRUE(recommendation.string_move.empty());
    EXPECT_EQ(recommendation.too_many_ranges,
              "COPYLIB_STRING_MOVE would need 11 ranges, more than the 8 the library takes: none is recommended");
    EXPECT_NE(recommendation_note(recommendation).find(recommendation.too_many_ranges), std::string::npos);
    EXPECT_EQ(apply_line(recommendation).find("COPYLIB_STRING_MOVE"), std::string::npos);
}

TEST(PlanRanges, SpellsRangesInTheLibrarysSyntax)
{
    EXPECT_EQ(ranges_text({}), "none");
    EXPECT_EQ(ranges_text({{32 * KiB, MiB}, {16 * MiB, 0}}), "32K-1M,16M-");
    EXPECT_EQ(ranges_text({{192, 1536}}), "192-1536");
    EXPECT_EQ(ranges_text({{129, 512, 32}, {512, 3 * KiB, 64}}), "129-512:32,512-3K:64");
}

TEST(PlanRanges, MergesTwoListsInAscendingOrderKeepingEachWidth)
{
    EXPECT_EQ(merged_ranges({{1, 4}, {16, 32}}, {{4, 8, 32}, {64, 0, 32}}),
              (std::vector<PlanRange>{{1, 4}, {4, 8, 32}, {16, 32}, {64, 0, 32}}));
    EXPECT_EQ(merged_ranges({}, {{5, 8, 32}}), (std::vector<PlanRange>{{5, 8, 32}}));
}

TEST(PlanRanges, JoinsOnlyRangesThatTouch)
{
    EXPECT_EQ(joined_ranges({{1, 4}}, {{4, 8}, {16, 0}}), (std::vector<PlanRange>{{1, 8}, {16, 0}}));
    EXPECT_EQ(joined_ranges({{1, 4}}, {{5, 8}}), (std::vector<PlanRange>{{1, 4}, {5, 8}}));
    EXPECT_EQ(joined_ranges({}, {{5, 8}}), (std::vector<PlanRange>{{5, 8}}));
}

} // namespace
