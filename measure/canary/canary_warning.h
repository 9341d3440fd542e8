// What the suite's warning judges from a run's canary readings: not the
// extremes (one reading in a long run is always the odd one), but how far the
// middle of the readings spread and how much of its processor the run had in
// its worst tenth. The limits are set from runs of the reference machine: a
// quiet run stays silent, a run beside a busy loop on every processor warns.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "measure/canary/canary_log.h"

struct CanaryMoves {
    double cache = 0;     // the readings' 90th-percentile rate over their 10th, minus one
    double memory = 0;    // the same for the memory copy
    double share = 1;     // the processor share at the 10th percentile of the intervals
    std::size_t samples = 0;
};

struct CanaryLimits {
    double cache;
    double memory;
    double share;  // the run warns below this
};

// Set from runs of the AMD EPYC (Zen 5) reference machine, 2027-01-03 (the
// figures: docs/suite.md, "The canary"): over 20 quiet runs of 48 readings
// the middle spread reached 7.7% (cache) and 13.0% (memory) and the share
// never fell below 99.4%; beside a busy loop on every processor for 20 of
// their 60 s, three runs read a share of 50% while their spreads stayed
// within the quiet runs' (8 to 11%). So the share tells a taken processor
// apart, and the spreads keep a margin over what quiet runs read.
inline constexpr CanaryLimits canary_limits{0.12, 0.25, 0.90};

CanaryMoves canary_moves(const CanaryLog &log);

// The quantile `fraction` (0 to 1) of the values, the nearest rank; 0 when
// there are none.
double quantile(std::vector<double> values, double fraction);

bool canary_warns(const CanaryMoves &moves, const CanaryLimits &limits = canary_limits);

// "cache 2.1%, memory 3.0%, processor share 99% (middle 80% of 40 readings; share: the slowest tenth)"
std::string canary_moves_text(const CanaryMoves &moves);

// The line on standard error: what moved, and what that means for the figures.
std::string canary_warning_line(const CanaryMoves &moves, const CanaryLimits &limits = canary_limits);
