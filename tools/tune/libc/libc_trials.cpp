/*
 * Runs the alternatives as whole probe processes under the comparison engine and keeps each case's
 * ticks beside it. The table is indexed by case, then alternative, then trial, and the first
 * alternative is the reference the others are judged against. The engine sees one total per probe,
 * while a callback feeds it the verdicts of the single cases. judge_pair later judges any two
 * alternatives from the stored table, without new probes.
 */
#include "tools/tune/libc/libc_trials.h"

#include <numeric>

LibcTrials run_libc_trials(const std::vector<LibcAlternative> &alternatives, const std::vector<ProbeCase> &cases,
                           const ProbeRunner &run_probe, const ComparisonOptions &options,
                           const TrialProgress &progress)
{
    LibcTrials trials;
    for (const LibcAlternative &alternative : alternatives) trials.names.push_back(alternative.name);
    trials.cases = cases;
    trials.times.assign(cases.size(), std::vector<std::vector<double>>(alternatives.size()));
    // The engine times each alternative as one whole probe (the sum of its
    // cases' ticks); the cases' own ticks go to the table beside it, trial
    // by trial in the same order, and their calls must decide too.
    std::vector<Contender> contenders;
    for (std::size_t a = 0; a < alternatives.size(); ++a) {
        // The index is captured by value because the loop variable is gone when the engine calls
        // this; the rest is captured by reference and outlives the comparison.
        contenders.push_back({alternatives[a].name, [&, a] {
                                  const std::vector<double> ticks = run_probe(alternatives[a], cases);
                                  bool complete = ticks.size() == cases.size();
                                  for (std::size_t c = 0; c < cases.size(); ++c) {
                                      // Every run adds exactly one entry per case, with 0 for a
                                      // missing one, so entry n belongs to the same run in every
                                      // case. If three cases return only 10 and 20, the table gets
                                      // 10, 20 and 0, the run counts as failed and the engine
                                      // receives 0.
                                      const double value = c < ticks.size() ? ticks[c] : 0;
                                      complete = complete && value > 0;
                                      trials.times[c][a].push_back(value);
                                  }
                                  if (!complete) ++trials.failed_runs;
                                  // Progress is told once per run of the last alternative. The
                                  // count is read from the first case, so the case list must not
                                  // be empty when a callback is given.
                                  if (a + 1 == alternatives.size() && progress) progress(trials.times[0][a].size());
                                  return complete ? std::accumulate(ticks.begin(), ticks.end(), 0.0) : 0.0;
                              }});
    }
    ComparisonOptions engine = options;
    engine.warmup_trials = 0; // each probe warms its own cases; a warm-up would misalign the table
    // The engine's own times are ignored in favour of the table. Each case yields one call per
    // alternative after the reference: 50 cases and 3 alternatives give 100 calls.
    engine.also_decide = [&](const std::vector<std::vector<double>> &) {
        std::vector<EffectCall> calls;
        for (const std::vector<std::vector<double>> &times : trials.times) {
            const std::vector<ContenderResult> results = judge_trials(trials.names, times, options.minimum_effect);
            for (std::size_t a = 1; a < results.size(); ++a) calls.push_back(results[a].call);
        }
        return calls;
    };
    const Comparison comparison = compare_contenders(contenders, engine);
    trials.trials = comparison.trials;
    trials.seconds = comparison.seconds;
    trials.stopped_by = comparison.stopped_by;
    return trials;
}

std::vector<CaseCall> judge_pair(const LibcTrials &trials, std::size_t reference, std::size_t contender,
                                 double minimum_effect)
{
    std::vector<CaseCall> calls;
    for (std::size_t c = 0; c < trials.cases.size(); ++c) {
        // The reference goes in first, so the front result is its own and the back one the
        // contender's. An index outside the alternatives throws through at().
        const std::vector<ContenderResult> results =
            judge_trials({trials.names.at(reference), trials.names.at(contender)},
                         {trials.times[c].at(reference), trials.times[c].at(contender)}, minimum_effect);
        const ContenderResult &result = results.back();
        calls.push_back({trials.cases[c], results.front().median_time, result.median_time, result.median_ratio,
                         result.low, result.high, result.trials, result.call});
    }
    return calls;
}
