/*
 * Sorts the per-trial ratios and reads off their median and the bounds of a 95% interval, whose
 * rank comes from summing binomial probabilities.
 */
#include "bench/move_set/paired_ratio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double tail = 0.025;

double log_binomial_half(std::size_t trials, std::size_t successes)
{
    const double n = static_cast<double>(trials);
    const double k = static_cast<double>(successes);
    // Summed as logarithms because the factorials themselves would overflow a double for large
    // trial counts.
    return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1) - n * std::log(2.0);
}

} // namespace

long interval_rank(std::size_t trials)
{
    double below = 0; // P(B <= j)
    long rank = -1;
    // With 10 trials the sums are 1/1024, 11/1024 and 56/1024; the last exceeds 0.025, so the rank
    // is 1 and the bounds are ratios[1] and ratios[8].
    for (std::size_t j = 0; 2 * j < trials; ++j) {
        below += std::exp(log_binomial_half(trials, j));
        if (below > tail) break;
        rank = static_cast<long>(j);
    }
    return rank;
}

PairedRatio paired_ratio(std::vector<double> &ratios)
{
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    const long rank = interval_rank(n);
    const std::size_t low = rank < 0 ? 0 : static_cast<std::size_t>(rank);
    return {median, ratios[low], ratios[n - 1 - low], rank >= 0};
}
