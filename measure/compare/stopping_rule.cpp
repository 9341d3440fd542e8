/*
 * Sets when the trials are looked at and whether a look ends them. Both rules are stateless: the
 * caller carries the trial count and elapsed time.
 */
#include "measure/compare/stopping_rule.h"

#include <algorithm>

const char *stop_reason_name(StopReason reason)
{
    switch (reason) {
    case StopReason::decided: return "decided";
    case StopReason::budget_spent: return "budget spent";
    case StopReason::trial_cap: return "trial cap";
    case StopReason::keep_going: break;
    }
    return "keep going";
}

std::size_t next_look(std::size_t trials, const StoppingRule &rule)
{
    // The inner 1 keeps the schedule advancing below 4 trials, where a quarter rounds to 0. The
    // result may pass maximum_trials, so the caller tests the cap itself.
    return std::max(rule.minimum_trials, trials + std::max<std::size_t>(1, trials / 4));
}

StopReason stop_reason(const std::vector<EffectCall> &calls, std::size_t trials, double elapsed_seconds,
                       const StoppingRule &rule)
{
    // An empty list counts as decided.
    const bool all_decided = std::none_of(calls.begin(), calls.end(),
                                          [](EffectCall call) { return call == EffectCall::undecided; });
    // Tested first, so calls that settle just as the budget runs out are reported as decided.
    if (trials >= rule.minimum_trials && all_decided) return StopReason::decided;
    if (elapsed_seconds >= rule.budget_seconds) return StopReason::budget_spent;
    if (trials >= rule.maximum_trials) return StopReason::trial_cap;
    return StopReason::keep_going;
}
