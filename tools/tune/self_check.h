// The self-check (an A/A run): the variant against itself at every size of
// every sweep. Any lead or loss it calls is a false call; at the 95% level
// and a minimum effect of 2% there should be at most about 1 in 20 sizes.
// More says the machine's noise defeats the method there, and the tool's
// calls should not be trusted on it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/tune/crossover.h"
#include "tools/tune/strategies.h"

struct SelfCheckSweep {
    std::string name; // "stores, 1 thread"
    std::vector<SizeVerdict> verdicts;
};

struct SelfCheckCount {
    std::size_t sizes;
    std::size_t false_calls; // called faster or slower
    std::size_t undecided;   // neither called nor equivalent when the budget ran out
};

// The second timing of the variant against the first, size by size.
std::vector<SizeVerdict> self_check_verdicts(const std::vector<SizeRates> &sweep, double minimum_effect);

SelfCheckCount count_self_check(const std::vector<SelfCheckSweep> &sweeps);

// One row per size: the sweep, the size, the ratio, its interval, the
// trials, the call.
std::string self_check_table(const std::vector<SelfCheckSweep> &sweeps);
