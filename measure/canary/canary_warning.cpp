/*
 * Reduces a run's canary log to the spread of its cache rates, the spread of its memory rates and
 * a low quantile of its processor shares, then judges and words them. canary_moves does the
 * reduction, and canary_warns compares its result with the limits. The text functions only format
 * what they are given: canary_warning_line tests no limit, so canary_warns has to be asked first.
 */
#include "measure/canary/canary_warning.h"

#include <algorithm>
#include <cmath>
#include <vector>

double quantile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 0 and halves round up: of 48 values, 0.1 gives 4.7, so rank 5, the sixth
    // smallest.
    const auto rank = static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
    return values[std::min(rank, values.size() - 1)];
}

namespace {

// Readings of 0 or less failed and say nothing.
double middle_spread(const std::vector<double> &rates)
{
    std::vector<double> valid;
    for (const double rate : rates) {
        if (rate > 0) valid.push_back(rate);
    }
    const double low = quantile(valid, 0.1);
    // With no valid rate quantile returns 0, and the test avoids dividing by it. A single valid
    // rate is both quantiles, so its spread is 0.
    return low > 0 ? quantile(valid, 0.9) / low - 1 : 0;
}

} // namespace

CanaryMoves canary_moves(const CanaryLog &log)
{
    std::vector<double> cache, memory, shares;
    for (std::size_t i = 0; i < log.samples().size(); ++i) {
        const CanarySample &sample = log.samples()[i];
        cache.push_back(sample.cache);
        memory.push_back(sample.memory);
        if (i > 0) shares.push_back(sample.share); // the first has no interval before it
    }
    // Without an interval the share is 1, which cannot fall below a limit of 1 or less. The count
    // includes failed readings.
    return {middle_spread(cache), middle_spread(memory), shares.empty() ? 1 : quantile(shares, 0.1),
            log.samples().size()};
}

bool canary_warns(const CanaryMoves &moves, const CanaryLimits &limits)
{
    // One figure past its limit is enough; a figure equal to its limit does not warn.
    return moves.cache > limits.cache || moves.memory > limits.memory || moves.share < limits.share;
}

std::string canary_moves_text(const CanaryMoves &moves)
{
    return "cache " + percent_text(moves.cache) + ", memory " + percent_text(moves.memory) + ", processor share " +
           percent_text(moves.share) + " (the middle 80% of " + std::to_string(moves.samples) +
           " readings; the share: the run's slowest tenth)";
}

std::string canary_warning_line(const CanaryMoves &moves, const CanaryLimits &limits)
{
    return "copy_suite: the machine was not steady during this run (canary: " + canary_moves_text(moves) +
           "; quiet runs stay within cache " + percent_text(limits.cache) + ", memory " + percent_text(limits.memory) +
           ", share " + percent_text(limits.share) +
           "): read the figures of single routines (bytes per tick, ticks per call, and ratios of separate medians) "
           "with care, or run again on a quieter machine; the paired ratios (the paired family, the _vs_ benchmarks) "
           "time both sides in each short trial and are not affected";
}
