// What the canary says about a sweep: how far the machine's speed moved
// while it ran. The paired trials cancel such moves in their ratios, so the
// canary no longer declines a sweep; it is reported, so that a reader knows
// how rough the ride was.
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

// "the machine's speed moved by 48% during the same-blocks sweep" when it
// moved by more than `margin`; "" otherwise. A sweep that measures memory
// depends on both kinds of the canary, one that stays in the caches only on
// the cache kind.
std::string canary_remark(const SweepCanary &sweep, double margin);
