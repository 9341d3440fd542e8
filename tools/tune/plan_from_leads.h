// The plan that the leads alone make: the threshold from the store kinds'
// crossovers, each strategy's ranges from the sizes where it leads. What a
// run may then recommend of it depends on the sizes left undecided
// (undecided_sizes.h).
#pragma once

#include <vector>

#include "tools/tune/crossover.h"
#include "tools/tune/plan_ranges.h"
#include "tools/tune/tune_schedule.h"

struct TuneVerdicts {
    double noise; // the run's, over every pair of every sweep: for the report
    double minimum_effect;
    std::vector<SizeVerdict> stores_single;      // ordinary against non-temporal
    std::vector<SizeVerdict> stores_all;
    std::vector<SizeVerdict> string_move_walked; // the faster store kind against REP MOVSB
    std::vector<SizeVerdict> string_move_hot;    // the variant against REP MOVSB
    std::vector<SizeVerdict> medium_hot;         // the variant against the medium path
    std::vector<SizeVerdict> medium_32_hot;      // the variant against the 32-byte medium path, where measured
};

struct PlanFromLeads {
    ThresholdRecommendation threshold;
    std::vector<PlanRange> string_move;
    std::vector<PlanRange> medium;
    // What the plan applies at each hot size below the walked sizes, and at
    // each walked size (ordinary or REP MOVSB: the threshold decides the
    // store kind).
    std::vector<SizeChoice> hot_choices;
    std::vector<SizeChoice> walked_choices;
};

PlanFromLeads plan_from_leads(const TuneSchedule &plan, const TuneVerdicts &verdicts);
