// The estimate a paired comparison gives: the median of the per-trial ratios
// and its distribution-free 95% confidence interval from order statistics.
#pragma once

#include <cstddef>
#include <vector>

struct PairedRatio {
    double median;
    double low;  // the interval's bounds: order statistics of the ratios
    double high;
    bool covers_95; // false below 6 trials, where even the whole range is no 95% interval
};

// The order statistic below which the 95% interval starts: the largest j
// with P(B <= j) <= 0.025 for B binomial(trials, 1/2), so that the interval
// runs from the (j+1)th smallest ratio to the (j+1)th largest. -1 when
// there is no such j (fewer than 6 trials).
long interval_rank(std::size_t trials);

// Of at least one ratio; reorders them.
PairedRatio paired_ratio(std::vector<double> &ratios);
