// The order in which one trial runs its contenders: shuffled anew every
// trial, so that no contender always follows the same one (whose traces in
// the caches and predictors it would inherit), and balanced: over every k
// trials (k contenders) each contender goes first exactly once, so that the
// first place's cost or benefit falls on all alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

class TrialOrder {
public:
    TrialOrder(std::size_t contenders, std::uint64_t seed);

    // The next trial's order: a permutation of 0 .. contenders - 1.
    std::vector<std::size_t> next();

private:
    std::size_t contenders_;
    std::mt19937_64 random_;
    std::vector<std::size_t> firsts_; // who goes first in each trial of the block
    std::size_t in_block_ = 0;
};
