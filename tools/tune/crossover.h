// Where one copy strategy overtakes another, decided from measurements alone:
// no timing happens here, so every rule can be tried on tables made up by
// hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure/compare/effect_call.h"
#include "tools/tune/sample_statistics.h"

// Two strategies' rates (bytes per tick, one per trial) at one size. Trial i
// of both was taken in the same short trial, so the pair met the same
// conditions on a shared machine: the rules compare pairs, not medians taken
// apart.
struct SizeSamples {
    std::uint64_t size;
    std::vector<double> first;
    std::vector<double> second;
};

enum class Leader { first, second, tie };

struct SizeVerdict {
    std::uint64_t size;
    double first_median;
    double second_median;
    // The median over the trials of second / first, and its 95% interval
    // (infinite bounds when too few trials gave none).
    double ratio;
    // The minimum effect: the distance from 1 the whole interval must keep
    // for a leader.
    double margin;
    Leader leader;
    double low = 0;
    double high = 0;
    std::size_t trials = 0;
    // How the interval stands against the margin: a leader (faster: second,
    // slower: first), equivalent, or undecided (a tie too, that more trials
    // could have settled either way).
    EffectCall call = EffectCall::undecided;
    // Undecided, but given the answer of its decided neighbours
    // (undecided_sizes.h).
    bool settled_by_neighbours = false;
};

// A size's noise: the median absolute deviation of its pairs' ratios
// (second / first), relative to their median.
SampleSummary pair_ratios(const SizeSamples &samples);

// The run's own noise: the median over every size of every sweep of the
// size's noise. For the report: the calls do not depend on it.
double run_noise(const std::vector<std::vector<SizeSamples>> &sweeps);

// Per size, in the order given (ascending sizes): a strategy leads when the
// whole interval of the median ratio lies beyond the minimum effect in its
// favour.
std::vector<SizeVerdict> judge_sizes(const std::vector<SizeSamples> &sweep, double minimum_effect);

struct Crossover {
    // The smallest size where `second` leads, from which it is at least as
    // fast at every larger size measured: leading, or not led and not behind
    // (median ratio at least 1). Empty when
    // there is none or the answer is unclear.
    std::optional<std::uint64_t> from;
    // Why `from` is empty; "" when it is set.
    std::string unclear_because;
};

// Unclear: `second` led somewhere below `from` and then fell behind within
// the noise, so the curves cross back and forth and a rerun could move the
// answer. A clear lead of `first` in between is a measured shape, not noise.
Crossover find_crossover(const std::vector<SizeVerdict> &verdicts);

struct LeadRange {
    std::uint64_t from;
    std::uint64_t to;
};

// The verdict at `size`; nullptr when the size was not measured.
const SizeVerdict *verdict_at(const std::vector<SizeVerdict> &verdicts, std::uint64_t size);

// The runs of consecutive sizes where `second` leads.
std::vector<LeadRange> leading_ranges(const std::vector<SizeVerdict> &verdicts);

struct ThresholdRecommendation {
    std::optional<std::uint64_t> threshold;
    std::string unclear_because;
};

// One threshold for every mode (one thread, all processors): non-temporal
// stores must pay in each from the same size on. The library streams a block
// whose bulk EXCEEDS the threshold, so the value is the measured size just
// below the largest crossover (half the crossover at the bottom of the grid):
// every block from the crossover up is streamed, at any alignment.
struct ModeCrossover {
    const char *mode; // "single thread", "all processors"
    Crossover crossover;
};

ThresholdRecommendation recommend_threshold(const std::vector<std::uint64_t> &sizes,
                                            const std::vector<ModeCrossover> &modes);
