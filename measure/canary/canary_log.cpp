/*
 * Turns logged rate pairs into one relative spread per kind and words it as text. A range of the
 * log is split into a list for each kind, each list is judged on its own, and the text functions
 * only format the outcome.
 */
#include "measure/canary/canary_log.h"

#include <algorithm>
#include <cstdio>

double spread_of_rates(const std::vector<double> &rates)
{
    double fastest = 0;
    double slowest = 0;
    for (const double rate : rates) {
        if (rate <= 0) continue;
        fastest = std::max(fastest, rate);
        // A slowest of 0 means no usable rate yet, because zero rates were skipped above. Rates
        // 2.0, 0 and 2.5 give 2.5 / 2.0 - 1 = 0.25.
        slowest = slowest == 0 ? rate : std::min(slowest, rate);
    }
    return slowest == 0 ? 0 : fastest / slowest - 1;
}

CanarySpread CanaryLog::spread(std::size_t from, std::size_t to) const
{
    // Brings the default end, the largest size_t, down to the log's size; a from at or beyond it
    // gives zero spreads.
    to = std::min(to, samples_.size());
    std::vector<double> cache;
    std::vector<double> memory;
    for (std::size_t i = from; i < to; ++i) {
        cache.push_back(samples_[i].cache);
        memory.push_back(samples_[i].memory);
    }
    // The count covers the whole range, failed readings included.
    return {spread_of_rates(cache), spread_of_rates(memory), cache.size()};
}

std::string percent_text(double fraction)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * fraction);
    return text;
}

std::string canary_summary(const CanarySpread &spread)
{
    return "cache " + percent_text(spread.cache) + ", memory " + percent_text(spread.memory) + " over " +
           std::to_string(spread.samples) + (spread.samples == 1 ? " sample" : " samples");
}
