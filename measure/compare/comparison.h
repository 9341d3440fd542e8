// The comparison engine: k contenders (copy strategies, routines) at one
// size, in many short trials. Each trial runs every contender once, in an
// order shuffled per trial (trial_order.h); per trial each contender's ratio
// to the reference (the first contender) is taken; the estimate is the median
// of those ratios with its distribution-free 95% interval (median_interval.h).
// A slow spell of a shared machine longer than a trial meets every contender
// of the trial alike and cancels in its ratios. Trials are added until every
// interval decides against the minimum effect (effect_call.h) or the time
// budget is spent (stopping_rule.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "measure/compare/effect_call.h"
#include "measure/compare/median_interval.h"
#include "measure/compare/stopping_rule.h"

// One short timing of a contender: does its work once and returns how long
// that took, in any unit all contenders of a comparison share (ticks,
// nanoseconds). A timing of 0 or less leaves its trial out.
using ContenderTiming = std::function<double()>;

struct Contender {
    std::string name;
    ContenderTiming timing;
};

// A timing by the engine's own clock (nanoseconds) of work that does not
// time itself.
ContenderTiming timed_by_clock(std::function<void()> work);

struct ComparisonOptions {
    double minimum_effect = default_minimum_effect; // 0.02: calls need 2%
    StoppingRule stopping;
    std::size_t warmup_trials = 1; // run first, untimed
    std::uint64_t seed = 1;        // of the shuffled orders
    // Further calls that must decide before the trials stop, made from the
    // timings so far (times[c][t]): for comparisons the ratios to the
    // reference do not cover, such as a contender against the better of two
    // others trial by trial. Empty: none.
    std::function<std::vector<EffectCall>(const std::vector<std::vector<double>> &)> also_decide;
};

struct ContenderResult {
    std::string name;
    std::size_t trials;  // trials whose ratio counted
    double median_time;  // of its timings, in their unit
    // The median over the trials of reference time / contender time (above
    // 1: faster than the reference), and the interval of that median.
    double median_ratio;
    double low;  // -infinity when too few trials gave no interval
    double high; // +infinity likewise
    double spread; // median absolute deviation of the trial ratios, relative
    EffectCall call;
};

struct Comparison {
    // In the order given; the reference first, its ratio 1, its interval
    // [1, 1], called equivalent.
    std::vector<ContenderResult> contenders;
    std::size_t trials;
    double seconds; // timed trials, from the first to the last
    StopReason stopped_by;
    std::vector<std::vector<double>> times; // times[c][t]: contender c's timing in trial t
};

// The results from timings already taken: times[c][t] is contender c's
// timing in trial t (every contender the same number of trials). Pure, for
// tests and for callers that time their own trials.
std::vector<ContenderResult> judge_trials(const std::vector<std::string> &names,
                                          const std::vector<std::vector<double>> &times, double minimum_effect);

// Runs the trials. At least two contenders; contenders[0] is the reference.
Comparison compare_contenders(const std::vector<Contender> &contenders, const ComparisonOptions &options);
