// A whole command timed with and without some environment assignments: the
// pairs' ratios of wall time, their median and its distribution-free 95%
// interval (measure/compare/), and a verdict against the minimum effect.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/process/child_process.h"

struct PairedRunOptions {
    std::size_t runs = 0; // pairs; 0: until the interval decides (at least 12) or the budget is spent
    bool json = false;
    bool help = false;
    std::vector<EnvironmentChange> assignments;
    std::vector<std::string> command;
};

// Why the arguments are refused, or the options. NAME=VALUE with NAME a
// shell variable's name; at least one --env and a command after `--`.
struct ParsedPairedRun {
    std::optional<PairedRunOptions> options;
    std::string refusal;
};
ParsedPairedRun parse_paired_run(const std::vector<std::string> &arguments);

struct PairedSummary {
    std::size_t pairs;
    double median_without; // seconds
    double median_with;
    // The median over the pairs of with / without (below 1: the command is
    // faster with the assignments), and its interval.
    double ratio;
    double low;
    double high;
    const char *verdict; // "faster", "slower", "same" (within the minimum effect), "undecided"
};

// Seconds of each pair's two runs, pair i of both taken together.
PairedSummary summarise_pairs(const std::vector<double> &without, const std::vector<double> &with,
                              double minimum_effect);
