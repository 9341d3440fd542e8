/*
 * Sorts a sample, takes its median, and uses two of its own sorted values as the confidence
 * bounds, so an outlier counts by rank and not by size. The ranks depend on the sample's size
 * alone: binomial probabilities are summed for small samples and a normal formula serves large
 * ones. Both methods pass their lower rank to one helper that mirrors it. Rank 0 stands for no
 * interval and must be ruled out before indexing.
 */
#include "measure/compare/median_interval.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double two_sided_tail = 0.025;
constexpr double normal_quantile = 1.959963984540054; // of 1 - two_sided_tail

// P(B = j) for B binomial (n, 1/2), in logarithms so that large n neither
// overflows nor loses the tail.
double binomial_half_probability(std::size_t n, std::size_t j)
{
    // Since lgamma(n + 1) is ln n!, this is C(n, j) / 2^n: for n = 6 and j = 0, 1/64 or about
    // 0.0156.
    return std::exp(std::lgamma(static_cast<double>(n) + 1) - std::lgamma(static_cast<double>(j) + 1) -
                    std::lgamma(static_cast<double>(n - j) + 1) - static_cast<double>(n) * std::log(2.0));
}

double middle_of_sorted(const std::vector<double> &sorted)
{
    // Needs at least one value: for n = 0 the index n / 2 - 1 would wrap.
    const std::size_t n = sorted.size();
    return n % 2 != 0 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

MedianRanks symmetric(std::size_t n, std::size_t low) { return low == 0 ? MedianRanks{0, 0} : MedianRanks{low, n + 1 - low}; }

} // namespace

MedianRanks exact_median_ranks(std::size_t n)
{
    // The largest low with P(B <= low - 1) <= 2.5%: the interval
    // [x(low), x(n + 1 - low)] then misses the median with at most 5%.
    std::size_t low = 0;
    double below = 0; // P(B <= low - 1)
    // For n = 6 the first term, 0.0156, fits and low becomes 1; the next brings the sum to 0.109
    // and stops, giving ranks 1 and 6. For n = 5 the first term, 0.031, is already too much and
    // low stays 0.
    while (low < n / 2) {
        below += binomial_half_probability(n, low);
        if (below > two_sided_tail) break;
        ++low;
    }
    return symmetric(n, low);
}

MedianRanks approximate_median_ranks(std::size_t n)
{
    const double half = static_cast<double>(n) / 2;
    // For n = 10000: 5000 - 98.0 + 0.5 rounds down to 4902, and its mirror is 5099.
    const double low = std::floor(half - normal_quantile * std::sqrt(static_cast<double>(n)) / 2 + 0.5);
    return symmetric(n, low < 1 ? 0 : static_cast<std::size_t>(low));
}

MedianRanks median_ranks(std::size_t n) { return n <= exact_rank_limit ? exact_median_ranks(n) : approximate_median_ranks(n); }

MedianInterval median_interval(std::vector<double> values)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    MedianInterval interval{values.size(), 0, -infinity, infinity, 0};
    if (values.empty()) return interval;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    interval.median = middle_of_sorted(values);
    const MedianRanks ranks = median_ranks(n);
    if (ranks.low != 0) {
        interval.low = values[ranks.low - 1];
        interval.high = values[ranks.high - 1];
    }
    // A zero median cannot be divided by, so the spread stays 0. Values 1, 2, 4 have deviations 1,
    // 0, 2, whose median 1 over 2 gives 0.5.
    if (interval.median != 0) {
        std::vector<double> deviations;
        deviations.reserve(n);
        for (const double value : values) deviations.push_back(std::fabs(value - interval.median));
        std::sort(deviations.begin(), deviations.end());
        interval.spread = middle_of_sorted(deviations) / std::fabs(interval.median);
    }
    return interval;
}
