/*
 * Turns the ticks of paired trials into a benchmark's counters and label, with the reference as
 * the base of the ratio.
 */
#include "bench/paired/paired_trials.h"

#include <cmath>

#include "bench/paired/ratio_counters.h"
#include "bench/workloads/median_ticks.h"
#include "measure/compare/comparison.h"

namespace {

std::vector<double> as_times(const std::vector<std::uint64_t> &ticks) { return {ticks.begin(), ticks.end()}; }

} // namespace

void report_pair(benchmark::State &state, PairTicks &ticks, const std::string &label)
{
    // Without a trial there is no ratio or median to take, so no counters are set.
    if (ticks.challenger.empty()) return;
    // Must come before median_ticks, which reorders the ticks: a ratio pairs the two entries of
    // one trial. The reference is listed first, so at(1) is the challenger's result.
    const ContenderResult ratio = judge_trials({"reference", "challenger"},
                                               {as_times(ticks.reference), as_times(ticks.challenger)},
                                               default_minimum_effect)
                                      .at(1);
    set_ratio_counters(state, "ratio", ratio);
    state.counters["trials"] = static_cast<double>(ratio.trials);
    state.counters["challenger_ticks"] = static_cast<double>(median_ticks(ticks.challenger));
    state.counters["reference_ticks"] = static_cast<double>(median_ticks(ticks.reference));
    const bool bounded = std::isfinite(ratio.low) && std::isfinite(ratio.high);
    state.SetLabel(label + (bounded ? "" : "; too few trials for a 95% interval"));
}
