/*
 * Computes medians and a relative spread, sorting its own copy so that the caller's samples keep
 * their order.
 */
#include "tools/tune/sample_statistics.h"

#include <algorithm>
#include <cmath>

double median_of(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

SampleSummary summarise_samples(std::vector<double> samples)
{
    const double median = median_of(samples);
    // Guards the division below. Samples 9, 10 and 14 have median 10, deviations 1, 0 and 4, and
    // so noise 0.1.
    if (median == 0) return {0, 0};
    for (double &sample : samples) sample = std::fabs(sample - median);
    return {median, median_of(std::move(samples)) / median};
}
