/*
 * Runs the contenders in interleaved rounds, keeps every timing in one table, and at scheduled
 * looks turns the whole table into medians, ratio intervals and calls. Ratios pair timings by
 * trial index, so each round appends exactly one timing to every contender's row, failed ones
 * included. Nothing is carried from one look to the next but the timings: results are rebuilt from
 * all of them, and the calls go to the stopping rule, whose answer ends the loop.
 */
#include "measure/compare/comparison.h"

#include <chrono>

#include "measure/compare/trial_order.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reference time / contender time, trial by trial, where both timed.
std::vector<double> trial_ratios(const std::vector<double> &reference, const std::vector<double> &contender)
{
    std::vector<double> ratios;
    ratios.reserve(reference.size());
    // Pairs are formed by index before failures are dropped; filtering each row first would match
    // timings of different trials. Reference 100 against contender 80 gives 1.25, so above 1 the
    // contender is faster.
    for (std::size_t t = 0; t < reference.size() && t < contender.size(); ++t)
        if (reference[t] > 0 && contender[t] > 0) ratios.push_back(reference[t] / contender[t]);
    return ratios;
}

// The ratio fields are constants, since the reference divided by itself is 1; only the trial count
// and median time come from the timings.
ContenderResult reference_result(const std::string &name, const std::vector<double> &times)
{
    std::vector<double> positive;
    for (const double time : times)
        if (time > 0) positive.push_back(time);
    return {name, positive.size(), median_interval(positive).median, 1, 1, 1, 0, EffectCall::equivalent};
}

std::vector<EffectCall> calls_of(const std::vector<ContenderResult> &results, const std::vector<std::vector<double>> &times,
                                 const ComparisonOptions &options)
{
    std::vector<EffectCall> calls;
    // Skips index 0: the reference is equivalent by construction and has nothing to decide.
    for (std::size_t c = 1; c < results.size(); ++c) calls.push_back(results[c].call);
    // These calls weigh the same as the contenders' own, so a single undecided one keeps the
    // trials going.
    if (options.also_decide) {
        const std::vector<EffectCall> more = options.also_decide(times);
        calls.insert(calls.end(), more.begin(), more.end());
    }
    return calls;
}

} // namespace

ContenderTiming timed_by_clock(std::function<void()> work)
{
    // The closure owns the work, so the returned timing can be called repeatedly after this
    // function has ended.
    return [work = std::move(work)] {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
}

std::vector<ContenderResult> judge_trials(const std::vector<std::string> &names,
                                          const std::vector<std::vector<double>> &times, double minimum_effect)
{
    std::vector<ContenderResult> results;
    if (times.empty()) return results;
    results.push_back(reference_result(names.at(0), times[0]));
    for (std::size_t c = 1; c < times.size(); ++c) {
        std::vector<double> positive;
        for (const double time : times[c])
            if (time > 0) positive.push_back(time);
        // Counts only trials where both sides timed, so it can be lower than the number of
        // positive timings behind median_time.
        const MedianInterval ratio = median_interval(trial_ratios(times[0], times[c]));
        results.push_back({names.at(c), ratio.count, median_interval(std::move(positive)).median, ratio.median,
                           ratio.low, ratio.high, ratio.spread, call_effect(ratio, minimum_effect)});
    }
    return results;
}

Comparison compare_contenders(const std::vector<Contender> &contenders, const ComparisonOptions &options)
{
    std::vector<std::string> names;
    for (const Contender &contender : contenders) names.push_back(contender.name);
    // Warm-up and timed trials draw from the same sequence: after one warm-up with three
    // contenders, the first timed trial is the second of its balanced block.
    TrialOrder order(contenders.size(), options.seed);
    for (std::size_t trial = 0; trial < options.warmup_trials; ++trial)
        for (const std::size_t c : order.next()) contenders[c].timing();

    Comparison comparison{{}, 0, 0, StopReason::keep_going, std::vector<std::vector<double>>(contenders.size())};
    std::vector<std::vector<double>> &times = comparison.times;
    // With the default rule the looks fall at 12, 15, 18, 22 and 27 trials, and so on.
    std::size_t look_at = next_look(0, options.stopping);
    const Clock::time_point start = Clock::now();
    while (comparison.stopped_by == StopReason::keep_going) {
        for (const std::size_t c : order.next()) times[c].push_back(contenders[c].timing());
        ++comparison.trials;
        comparison.seconds = seconds_since(start);
        // Tested only between whole trials, so the budget can be overrun by part of a trial but
        // the rows keep equal lengths.
        const bool out_of_time = comparison.seconds >= options.stopping.budget_seconds;
        // A spent budget or a reached cap forces a look ahead of schedule, so the returned results
        // cover every trial taken. The stopping rule gets the same count and seconds as this test,
        // and therefore ends the loop on that look.
        if (comparison.trials < look_at && !out_of_time && comparison.trials < options.stopping.maximum_trials)
            continue;
        comparison.contenders = judge_trials(names, times, options.minimum_effect);
        comparison.stopped_by =
            stop_reason(calls_of(comparison.contenders, times, options), comparison.trials, comparison.seconds,
                        options.stopping);
        look_at = next_look(comparison.trials, options.stopping);
    }
    return comparison;
}
