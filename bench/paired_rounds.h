// Ratios of two routines measured round by round, back to back: the median
// of the per-round ratios and their spread (lowest and highest).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

inline double median_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct PairedRatio {
    double median;
    double lowest;
    double highest;
};

// over[i] / under[i] for each round i; both hold one value per round.
inline PairedRatio paired_ratio(const std::vector<double> &over, const std::vector<double> &under)
{
    std::vector<double> per_round;
    for (std::size_t i = 0; i < over.size() && i < under.size(); ++i) per_round.push_back(over[i] / under[i]);
    const auto [low, high] = std::minmax_element(per_round.begin(), per_round.end());
    return {median_of(per_round), *low, *high};
}
