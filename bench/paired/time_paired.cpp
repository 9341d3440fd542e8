#include "bench/paired/time_paired.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bench/memory/copy_blocks.h"
#include "bench/offsets/time_copy.h"
#include "bench/paired/copy_timing.h"
#include "measure/compare/comparison.h"

namespace {

constexpr double timing_target_seconds = 1e-4;
constexpr std::size_t largest_minimum_trials = 400;
constexpr double slow_trial_allowance = 1.5; // a busy host's trials run longer than the calibration's
const char *const best_rivals[] = {"memcpy", "copy_movsb", "load_store_loop_64"};

// Every timing each routine made, in the order made: the warm-up trials'
// first, then one per trial, so that after the warm-ups index t of two
// routines is the same trial. The ratios the engine does not take itself
// (fast_copy against the best rival, tuned against untuned) are taken from
// these by the engine's own arithmetic.
struct TimingLog {
    std::vector<std::vector<double>> times;
    std::size_t warmup_trials;

    // One routine's timings of the comparison's trials; empty when they do
    // not line up with its trials.
    std::vector<double> trials_of(std::size_t routine, std::size_t trials) const
    {
        const std::vector<double> &all = times[routine];
        if (all.size() != warmup_trials + trials) return {};
        return {all.begin() + static_cast<std::ptrdiff_t>(warmup_trials), all.end()};
    }
};

std::ptrdiff_t index_of(const std::vector<CopyRoutine> &routines, const std::string &name)
{
    for (std::size_t index = 0; index < routines.size(); ++index)
        if (routines[index].name == name) return static_cast<std::ptrdiff_t>(index);
    return -1;
}

void set_ratio(benchmark::State &state, const std::string &name, const ContenderResult &result)
{
    state.counters[name] = result.median_ratio;
    // An unbounded interval (too few trials) is left out: JSON has no infinity.
    if (std::isfinite(result.low)) state.counters[name + "_low"] = result.low;
    if (std::isfinite(result.high)) state.counters[name + "_high"] = result.high;
}

// `subject` over `reference`, trial by trial, when both ran and their
// timings line up.
void set_derived_ratio(benchmark::State &state, const std::vector<CopyRoutine> &routines, const TimingLog &log,
                       std::size_t trials, std::ptrdiff_t reference, std::ptrdiff_t subject, const std::string &name)
{
    if (reference < 0 || subject < 0) return;
    std::vector<std::vector<double>> times{log.trials_of(static_cast<std::size_t>(reference), trials),
                                           log.trials_of(static_cast<std::size_t>(subject), trials)};
    if (times[0].empty() || times[1].empty()) return;
    const std::vector<ContenderResult> results = judge_trials(
        {routines[static_cast<std::size_t>(reference)].name, routines[static_cast<std::size_t>(subject)].name},
        times, default_minimum_effect);
    set_ratio(state, name, results.at(1));
}

// The rival of fast_copy (memcpy, REP MOVSB or the loop) with the highest
// median ratio to memcpy.
std::ptrdiff_t best_rival(const std::vector<CopyRoutine> &routines, const Comparison &comparison)
{
    std::ptrdiff_t best = -1;
    for (const char *name : best_rivals) {
        const std::ptrdiff_t index = index_of(routines, name);
        if (index < 0) continue;
        if (best < 0 || comparison.contenders[static_cast<std::size_t>(index)].median_ratio >
                            comparison.contenders[static_cast<std::size_t>(best)].median_ratio) {
            best = index;
        }
    }
    return best;
}

// Enough trials for a narrow interval where they are cheap: those that fit in
// a quarter of the budget, within [engine's minimum, largest_minimum_trials].
// The engine then adds trials until every interval decides.
std::size_t minimum_trials(double trial_seconds)
{
    const std::size_t fitting = static_cast<std::size_t>(paired_budget_seconds / 4 / std::max(trial_seconds, 1e-9));
    return std::clamp(fitting, StoppingRule{}.minimum_trials, largest_minimum_trials);
}

bool copies_correctly(const CopyRoutine &routine, const CopyTiming &timing)
{
    std::memset(timing.destination, 0, timing.count);
    routine.copy(timing.destination, timing.source, timing.count);
    const std::uint64_t checked = std::min(timing.count, routine.bytes_moved(timing.count));
    return std::memcmp(timing.destination, timing.source, checked) == 0;
}

} // namespace

void time_paired(benchmark::State &state, const std::vector<CopyRoutine> &routines, const CopyCase &copy_case)
{
    const CopyBlocks &blocks = blocks_with_room(block_room(copy_case.count));
    CopyTiming timing{blocks.destination(copy_case.offsets.destination), blocks.source(copy_case.offsets.source),
                      copy_case.count, 1};
    const TimingLength length = copies_per_timing(routines.front().copy, timing, timing_target_seconds);
    timing.copies = length.copies;

    ComparisonOptions options;
    const double trial_seconds = length.seconds * static_cast<double>(routines.size());
    options.stopping.minimum_trials = minimum_trials(trial_seconds);
    // Beyond the caches a trial can take a quarter of a second: the budget
    // then stretches to the engine's first look, so that there is an interval.
    options.stopping.budget_seconds =
        std::max(paired_budget_seconds, slow_trial_allowance * trial_seconds * static_cast<double>(StoppingRule{}.minimum_trials));
    TimingLog log{std::vector<std::vector<double>>(routines.size()), options.warmup_trials};
    std::vector<Contender> contenders;
    for (std::size_t index = 0; index < routines.size(); ++index) {
        contenders.push_back({routines[index].name, [&, index] {
                                  const double ticks = time_copies(routines[index].copy, timing);
                                  log.times[index].push_back(ticks);
                                  return ticks;
                              }});
    }
    Comparison comparison;
    for (auto _ : state) comparison = compare_contenders(contenders, options);

    for (const CopyRoutine &routine : routines) {
        if (!copies_correctly(routine, timing)) {
            state.SkipWithError((routine.name + ": the destination does not hold the source after the copy").c_str());
            return;
        }
    }
    for (std::size_t index = 1; index < routines.size(); ++index) {
        set_ratio(state, routines[index].name + "/" + routines.front().name, comparison.contenders[index]);
    }
    const std::ptrdiff_t fast_copy = index_of(routines, "fast_copy");
    const std::ptrdiff_t best = best_rival(routines, comparison);
    set_derived_ratio(state, routines, log, comparison.trials, best, fast_copy, "fast_copy/best");
    set_derived_ratio(state, routines, log, comparison.trials, fast_copy, index_of(routines, "fast_copy_tuned"),
                      "fast_copy_tuned/fast_copy");
    state.counters["trials"] = static_cast<double>(comparison.trials);
    state.SetLabel("best rival " + (best < 0 ? std::string("-") : routines[static_cast<std::size_t>(best)].name) +
                   ", " + std::to_string(timing.copies) + " copies per timing, " +
                   stop_reason_name(comparison.stopped_by));
}
