// The adaptive stopping rule and its schedule of looks.
#include <gtest/gtest.h>

#include <vector>

#include "measure/compare/stopping_rule.h"

namespace {

// Checks when an adaptive run stops and at which trial counts it looks. Each StopCase feeds
// stop_reason the calls so far, the trial count and the elapsed time, and names the expected
// reason. The growth test feeds next_look its own results until they reach the cap.
struct StopCase {
    const char *what;
    std::vector<EffectCall> calls;
    std::size_t trials;
    double elapsed;
    StopReason reason;
};

TEST(StoppingRule, StopsWhenEveryIntervalDecidesOrTheBudgetIsSpent)
{
    // Minimum trials 12, cap 1000, time budget 2.0. The cap and the budget are inclusive: exactly
    // 1000 trials or 2.0 elapsed stops an undecided run. A decision outranks a spent budget, but
    // counts only from 12 trials on.
    const StoppingRule rule{12, 1000, 2.0};
    const EffectCall u = EffectCall::undecided;
    const EffectCall f = EffectCall::faster;
    const EffectCall s = EffectCall::slower;
    const EffectCall e = EffectCall::equivalent;
    const std::vector<StopCase> cases{
        {"all decided", {f, s, e}, 12, 0.1, StopReason::decided},
        {"one undecided", {f, u, e}, 40, 0.1, StopReason::keep_going},
        {"decided, but before the first look", {f}, 11, 0.1, StopReason::keep_going},
        {"undecided when the budget ran out", {f, u}, 40, 2.0, StopReason::budget_spent},
        {"decided as the budget ran out", {f, e}, 40, 2.5, StopReason::decided},
        {"out of time before the first look", {u}, 3, 2.5, StopReason::budget_spent},
        {"at the trial cap", {u}, 1000, 0.1, StopReason::trial_cap},
    };
    for (const StopCase &c : cases) EXPECT_EQ(stop_reason(c.calls, c.trials, c.elapsed, rule), c.reason) << c.what;
}

TEST(StoppingRule, LooksGrowByAQuarterFromTheMinimum)
{
    const StoppingRule rule{12, 1000000, 1.0};
    EXPECT_EQ(next_look(0, rule), 12u);
    EXPECT_EQ(next_look(12, rule), 15u);
    // A quarter more than 15 is 18.75; the fraction is dropped.
    EXPECT_EQ(next_look(15, rule), 18u);
    EXPECT_EQ(next_look(100, rule), 125u);
    // Few looks: from 12 to a million trials in under 60.
    int looks = 0;
    // Ends only because each look exceeds the last; the one reaching a million is not counted.
    for (std::size_t trials = next_look(0, rule); trials < 1000000; trials = next_look(trials, rule)) ++looks;
    EXPECT_LT(looks, 60);
    EXPECT_GT(looks, 40);
}

TEST(StoppingRule, Names)
{
    EXPECT_STREQ(stop_reason_name(StopReason::decided), "decided");
    EXPECT_STREQ(stop_reason_name(StopReason::budget_spent), "budget spent");
    EXPECT_STREQ(stop_reason_name(StopReason::trial_cap), "trial cap");
    EXPECT_STREQ(stop_reason_name(StopReason::keep_going), "keep going");
}

} // namespace
