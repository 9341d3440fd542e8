// From a tuning run's measurements to what it recommends: the verdicts per
// size, the plan's ranges and threshold, and the canary's objections. No
// timing happens here, so that the whole decision can be tried on tables
// made up by hand.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tune/canary_rule.h"
#include "tools/tune/crossover.h"
#include "tools/tune/plan_ranges.h"
#include "tools/tune/strategies.h"
#include "tools/tune/tune_plan.h"

struct TuneMeasurements {
    std::vector<SizeRates> walked_single; // ordinary, non-temporal, REP MOVSB; one thread
    std::vector<SizeRates> walked_all;    // ordinary, non-temporal; every processor at once
    std::vector<SizeRates> hot;           // ordinary, REP MOVSB, and the medium path where it exists
    SweepCanary walked_single_canary;
    SweepCanary walked_all_canary;
    SweepCanary hot_canary;
    CanarySpread canary; // over the whole run
};

struct TuneVerdicts {
    double noise; // the run's, over every pair of every sweep
    std::vector<SizeVerdict> stores_single;      // ordinary against non-temporal
    std::vector<SizeVerdict> stores_all;
    std::vector<SizeVerdict> string_move_walked; // the faster store kind against REP MOVSB
    std::vector<SizeVerdict> string_move_hot;    // the variant against REP MOVSB
    std::vector<SizeVerdict> medium_hot;         // the variant against the medium path
    std::vector<SizeVerdict> medium_32_hot;      // the variant against the 32-byte medium path, where measured
};

TuneVerdicts judge_measurements(const TuneMeasurements &measured);

struct TuneRecommendation {
    ThresholdRecommendation threshold;
    std::vector<CopyRange> string_move;
    std::vector<CopyRange> medium;
    // What the plan applies at each hot size below the walked sizes, and at
    // each walked size (ordinary or REP MOVSB: the threshold decides the
    // store kind).
    std::vector<SizeChoice> hot_choices;
    std::vector<SizeChoice> walked_choices;
    // Why a sweep recommends nothing (the canary moved during it).
    std::string walked_objection;
    std::string hot_objection;
    // Why a strategy's ranges are left out: more than the library takes.
    std::string too_many_ranges;
};

TuneRecommendation recommend(const TunePlan &plan, const TuneMeasurements &measured, const TuneVerdicts &verdicts);

// The one line that applies the whole recommendation:
// "export COPYLIB_NONTEMPORAL_THRESHOLD=8M COPYLIB_STRING_MOVE=32K-1M,16M-";
// "" when nothing is recommended.
std::string apply_line(const TuneRecommendation &recommendation);

// What the threshold means or why there is none, then each objection.
std::string recommendation_note(const TuneRecommendation &recommendation);
