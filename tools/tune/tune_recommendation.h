// From a tuning run's measurements to what it recommends: the verdicts per
// size, the plan's ranges and threshold, and the parts that sizes left
// undecided stop or cut short. No timing happens here, so that the whole
// decision can be tried on tables made up by hand.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tune/canary_rule.h"
#include "tools/tune/crossover.h"
#include "tools/tune/plan_from_leads.h"
#include "tools/tune/plan_ranges.h"
#include "tools/tune/strategies.h"
#include "tools/tune/tune_schedule.h"
#include "tools/tune/undecided_sizes.h"

struct TuneMeasurements {
    std::vector<SizeRates> walked_single; // ordinary, non-temporal, REP MOVSB; one thread
    std::vector<SizeRates> walked_all;    // ordinary, non-temporal; every processor at once
    std::vector<SizeRates> hot;           // ordinary, REP MOVSB, and the medium path where it exists
    SweepCanary walked_single_canary;
    SweepCanary walked_all_canary;
    SweepCanary hot_canary;
    CanarySpread canary; // over the whole run
};

TuneVerdicts judge_measurements(const TuneMeasurements &measured, double minimum_effect);

// The plan from the leads, less what undecided sizes could change: the
// threshold left out, each range cut short of the first of them inside it.
struct TuneRecommendation : PlanFromLeads {
    // The sizes left undecided that could change each part (empty: none).
    UndecidedBlockers undecided;
    // How far the canary moved during each sweep, where beyond the minimum
    // effect: reported, it declines nothing.
    std::string canary_remarks;
    // Why a strategy's ranges are left out: more than the library takes.
    std::string too_many_ranges;
};

TuneRecommendation recommend(const TuneSchedule &plan, const TuneMeasurements &measured, const TuneVerdicts &verdicts);

// The one line that applies the whole recommendation:
// "export COPYLIB_NONTEMPORAL_THRESHOLD=8M COPYLIB_STRING_MOVE=32K-1M,16M-";
// "" when nothing is recommended.
std::string apply_line(const TuneRecommendation &recommendation);

// What the threshold means or why there is none, then each part stopped or
// cut and by which sizes, then the canary's remarks.
std::string recommendation_note(const TuneRecommendation &recommendation);
