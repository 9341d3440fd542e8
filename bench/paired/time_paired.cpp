#include "bench/paired/time_paired.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "bench/memory/copy_blocks.h"
#include "bench/offsets/time_copy.h"
#include "bench/paired/copy_timing.h"
#include "bench/paired/ratio_counters.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variant_names.h"
#include "measure/compare/comparison.h"

namespace {

constexpr double timing_target_seconds = 1e-4;
constexpr std::size_t largest_minimum_trials = 400;
constexpr double slow_trial_allowance = 1.5; // a busy host's trials run longer than the calibration's
const char *const best_rivals[] = {"memcpy", "copy_movsb", "load_store_loop_64"};

std::optional<std::size_t> index_of(const std::vector<CopyRoutine> &routines, const std::string &name)
{
    for (std::size_t index = 0; index < routines.size(); ++index)
        if (routines[index].name == name) return index;
    return std::nullopt;
}

// `subject` over `reference`, trial by trial, from the comparison's own
// timings, when both ran: the ratios the engine does not take itself
// (fast_copy against the best rival, tuned against untuned), by its own
// arithmetic.
void set_derived_ratio(benchmark::State &state, const Comparison &comparison, std::optional<std::size_t> reference,
                       std::optional<std::size_t> subject, const std::string &name)
{
    if (!reference || !subject) return;
    const std::vector<ContenderResult> results =
        judge_trials({comparison.contenders[*reference].name, comparison.contenders[*subject].name},
                     {comparison.times[*reference], comparison.times[*subject]}, default_minimum_effect);
    set_ratio_counters(state, name, results.at(1));
}

// With a plan (fast_copy_tuned among the routines), the routine the plan's
// route for `count` ends in, called directly, joins them as `tuned_route`:
// what routing costs the tuned binding.
std::vector<CopyRoutine> with_tuned_route(const std::vector<CopyRoutine> &routines, std::uint64_t count)
{
    std::vector<CopyRoutine> timed = routines;
    const std::optional<std::size_t> tuned = index_of(routines, "fast_copy_tuned");
    if (!tuned) return timed;
    CopyRoutine route = routines[*tuned];
    route.name = "tuned_route";
    route.copy = copy_tuned_route(count);
    route.label = copy_routine_name(route.copy);
    timed.push_back(route);
    return timed;
}

// The rival of fast_copy (memcpy, REP MOVSB or the loop) with the highest
// median ratio to memcpy.
std::optional<std::size_t> best_rival(const std::vector<CopyRoutine> &routines, const Comparison &comparison)
{
    std::optional<std::size_t> best;
    for (const char *name : best_rivals) {
        const std::optional<std::size_t> index = index_of(routines, name);
        if (index && (!best || comparison.contenders[*index].median_ratio > comparison.contenders[*best].median_ratio))
            best = index;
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

// Trials sized to the copies: at least those that fit in a quarter of the
// budget where they are cheap; beyond the caches, where a trial can take a
// quarter of a second, the budget stretches to the engine's first look, so
// that there is an interval.
ComparisonOptions paired_options(const TimingLength &length, std::size_t routines)
{
    ComparisonOptions options;
    const double trial_seconds = length.seconds * static_cast<double>(routines);
    options.stopping.minimum_trials = minimum_trials(trial_seconds);
    const double first_look_seconds = trial_seconds * static_cast<double>(StoppingRule{}.minimum_trials);
    options.stopping.budget_seconds = std::max(paired_budget_seconds, slow_trial_allowance * first_look_seconds);
    return options;
}

void report_ratios(benchmark::State &state, const std::vector<CopyRoutine> &routines, const Comparison &comparison,
                   std::uint64_t copies)
{
    for (std::size_t index = 1; index < routines.size(); ++index) {
        set_ratio_counters(state, routines[index].name + "/" + routines.front().name, comparison.contenders[index]);
    }
    const std::optional<std::size_t> fast_copy = index_of(routines, "fast_copy");
    const std::optional<std::size_t> best = best_rival(routines, comparison);
    set_derived_ratio(state, comparison, best, fast_copy, "fast_copy/best");
    const std::optional<std::size_t> tuned = index_of(routines, "fast_copy_tuned");
    set_derived_ratio(state, comparison, fast_copy, tuned, "fast_copy_tuned/fast_copy");
    set_derived_ratio(state, comparison, index_of(routines, "tuned_route"), tuned, "fast_copy_tuned/tuned_route");
    state.counters["trials"] = static_cast<double>(comparison.trials);
    state.SetLabel("best rival " + (best ? routines[*best].name : std::string("-")) + ", " + std::to_string(copies) +
                   " copies per timing, " + stop_reason_name(comparison.stopped_by));
}

bool copies_correctly(const CopyRoutine &routine, const CopyTiming &timing)
{
    std::memset(timing.destination, 0, timing.count);
    routine.copy(timing.destination, timing.source, timing.count);
    const std::uint64_t checked = std::min(timing.count, routine.bytes_moved(timing.count));
    return std::memcmp(timing.destination, timing.source, checked) == 0;
}

} // namespace

void time_paired(benchmark::State &state, const std::vector<CopyRoutine> &figures_routines, const CopyCase &copy_case)
{
    const std::vector<CopyRoutine> routines = with_tuned_route(figures_routines, copy_case.count);
    const CopyBlocks &blocks = blocks_with_room(block_room(copy_case.count));
    CopyTiming timing{blocks.destination(copy_case.offsets.destination), blocks.source(copy_case.offsets.source),
                      copy_case.count, 1};
    const TimingLength length = copies_per_timing(routines.front().copy, timing, timing_target_seconds);
    timing.copies = length.copies;
    std::vector<Contender> contenders;
    for (const CopyRoutine &routine : routines) {
        contenders.push_back({routine.name, [&timing, copy = routine.copy] { return time_copies(copy, timing); }});
    }

    Comparison comparison;
    for (auto _ : state) comparison = compare_contenders(contenders, paired_options(length, routines.size()));

    for (const CopyRoutine &routine : routines) {
        if (!copies_correctly(routine, timing)) {
            state.SkipWithError((routine.name + ": the destination does not hold the source after the copy").c_str());
            return;
        }
    }
    report_ratios(state, routines, comparison, timing.copies);
}
