// When the canary forbids a recommendation: a sweep during which the
// machine's speed moved by more than the margin that calls a lead may have
// measured the machine's moods rather than the copies.
#pragma once

#include <string>

#include "measure/canary/canary_log.h"

struct SweepCanary {
    std::string sweep;    // "the string-move sweep"
    bool measures_memory; // its copies walk beyond the caches
    CanarySpread spread;  // over the samples from just before it to just after it
};

// A sweep's place in the canary's log: the reading just before its first
// size is `first`, the one just after its last size is `last`.
struct SweepWindow {
    std::string sweep;
    bool measures_memory;
    std::size_t first;
    std::size_t last;
};

SweepCanary sweep_canary(const CanaryLog &log, const SweepWindow &window);

// The least margin the run calls a lead with: twice its noise, and never
// under minimum_margin (tools/tune/crossover.h).
double lead_margin(double run_noise);

// Why nothing may be recommended from the sweep; "" when its answer stands.
// A sweep that measures memory depends on both kinds of the canary, one that
// stays in the caches only on the cache kind.
std::string canary_objection(const SweepCanary &sweep, double margin);
