// The C library's alternatives compared over processes: a trial runs one
// probe process per alternative, in an order shuffled per trial, each
// timing every case; per case the trial's ratio to the reference (the first
// alternative). The comparison engine (measure/compare/) decides when the
// trials stop: every case's interval against the minimum effect, or the
// stage's budget.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "measure/compare/comparison.h"
#include "tools/tune/libc/probe_cases.h"

// One alternative: the GLIBC_TUNABLES its probe runs under.
struct LibcAlternative {
    std::string name;
    std::string glibc_tunables;
    bool unset = false; // the variable absent (the baseline had none)
};

// Runs the probe once under `alternative` for `cases`: ticks per call, in
// the cases' order, 0 where the probe gave none.
using ProbeRunner = std::function<std::vector<double>(const LibcAlternative &, const std::vector<ProbeCase> &)>;

struct LibcTrials {
    std::vector<std::string> names; // of the alternatives, the reference first
    std::vector<ProbeCase> cases;
    // times[case][alternative][trial]: ticks per call; 0 where a probe failed.
    std::vector<std::vector<std::vector<double>>> times;
    std::size_t trials = 0;
    double seconds = 0;
    StopReason stopped_by = StopReason::keep_going;
    std::size_t failed_runs = 0; // probes that gave no figure for some case
};

// Called after each trial with its count.
using TrialProgress = std::function<void(std::size_t trials)>;

LibcTrials run_libc_trials(const std::vector<LibcAlternative> &alternatives, const std::vector<ProbeCase> &cases,
                           const ProbeRunner &run_probe, const ComparisonOptions &options,
                           const TrialProgress &progress);

// One case's comparison of `contender` against `reference` (indices into
// the alternatives): ratio = reference's ticks / contender's, trial by
// trial (above 1: the contender is faster).
struct CaseCall {
    ProbeCase probe_case;
    double reference_ticks; // medians over the trials
    double contender_ticks;
    double ratio;
    double low;
    double high;
    std::size_t trials;
    EffectCall call;
};

std::vector<CaseCall> judge_pair(const LibcTrials &trials, std::size_t reference, std::size_t contender,
                                 double minimum_effect);
