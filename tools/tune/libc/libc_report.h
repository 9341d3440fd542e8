// What `copylib_tune --libc` prints: a table per function (the default
// against the recommended line), the crossovers the candidates came from,
// then its findings as `key: value` lines or one JSON object.
#pragma once

#include <string>
#include <vector>

#include "tools/tune/libc/libc_decision.h"
#include "tools/tune/self_check.h"
#include "tools/tune/tune_report.h"

// Size, placement, default and recommended ticks per call, ratio and
// interval, trials, call; one table per function in the calls.
std::string line_table(const std::vector<CaseCall> &calls, const std::string &contender_name);

// A candidate's crossover: per size the strategy from its lowest value
// against never (all placements combined).
std::string crossover_table(const TunableCandidate &candidate);

// [{"function", "size", "placement", "default", "recommended", "ratio", "low", "high", "trials", "call"}]
std::string line_table_json(const std::vector<CaseCall> &calls);
// {"NAME": {"default": .., "min": .., "max": .., "lowest_taken": .., "candidate": .., "recommended": ..,
//           "why": .., "crossover": [{"size", "ratio", "low", "high", "trials", "call"}]}}
struct TunableReport {
    Tunable listed;
    std::uint64_t lowest_taken;
    TunableCandidate candidate;
    bool recommended;
};
std::string tunables_json(const std::vector<TunableReport> &tunables);

// A case's call as the self-check counts it.
std::vector<SelfCheckSweep> self_check_sweeps(const std::vector<CaseCall> &calls, double minimum_effect);
