// When a comparison has enough trials: as soon as every contender's interval
// decides, or when the time budget is spent, whichever comes first. The
// intervals are looked at on a geometric schedule, not after every trial, so
// that few looks are taken (each look is one more chance for a chance call)
// and sorting the ratios costs little.
#pragma once

#include <cstddef>
#include <vector>

#include "measure/compare/effect_call.h"

struct StoppingRule {
    std::size_t minimum_trials = 12; // the first look; 6 give the first 95% interval
    std::size_t maximum_trials = 1000000;
    double budget_seconds = 1;
};

enum class StopReason {
    keep_going,
    decided,      // every contender's interval decided
    budget_spent, // the time ran out first: undecided contenders stay undecided
    trial_cap,    // maximum_trials reached
};

const char *stop_reason_name(StopReason reason);

// The next trial count at which to look, after a look at `trials`: a quarter
// more each time, never fewer than minimum_trials.
std::size_t next_look(std::size_t trials, const StoppingRule &rule);

// Whether to stop after `trials` trials and `elapsed_seconds`, given the calls
// of every contender but the reference at the last look.
StopReason stop_reason(const std::vector<EffectCall> &calls, std::size_t trials, double elapsed_seconds,
                       const StoppingRule &rule);
