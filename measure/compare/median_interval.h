// The median of a sample and its distribution-free 95% confidence interval
// from order statistics: no shape is assumed of the timings' ratios, whose
// distribution on a shared machine is skewed and heavy-tailed.
#pragma once

#include <cstddef>
#include <vector>

// The 1-based ranks of the sorted sample that bound the median's interval:
// the true median lies between the low-th and the high-th smallest value with
// at least 95% confidence. The count of values below the median is binomial
// (n, 1/2); up to exact_rank_limit values its tail is summed exactly, beyond
// it the normal approximation of the binomial is used (with continuity
// correction; the two agree there). low == 0 when no interval of 95% exists:
// fewer than 6 values.
struct MedianRanks {
    std::size_t low;
    std::size_t high;
};

inline constexpr std::size_t exact_rank_limit = 1000;

MedianRanks median_ranks(std::size_t n);

// The same ranks, by each method alone: for tests and for the note above.
MedianRanks exact_median_ranks(std::size_t n);
MedianRanks approximate_median_ranks(std::size_t n);

struct MedianInterval {
    std::size_t count;
    double median;
    // The interval's bounds; -infinity and +infinity when no interval
    // exists (too few values), so that nothing is decided from it.
    double low;
    double high;
    // The median absolute deviation from the median, relative to the median:
    // how far one value typically strays.
    double spread;
};

// Empty values give a median of 0 and the unbounded interval.
MedianInterval median_interval(std::vector<double> values);
