/*
 * Turns the collected ticks into the report line, dividing the byte count by the minimum and by
 * the mean ticks.
 */
#include "driver/tick_statistics.h"

#include <cmath>
#include <cstdio>

namespace {

void format_rate(char (&text)[64], double rate)
{
    if (std::isnan(rate)) {
        std::snprintf(text, sizeof text, "nan");
    } else if (std::isinf(rate)) {
        std::snprintf(text, sizeof text, rate > 0 ? "inf" : "-inf");
    } else {
        std::snprintf(text, sizeof text, "%.3f", rate);
    }
}

} // namespace

std::string rate_line(std::int64_t count, const TickStatistics &statistics)
{
    const double bytes = static_cast<double>(count);
    // A minimum of 0 ticks gives an infinite rate, which format_rate spells out. For the mean, a
    // sum of 2049 over 2 runs counts as 1024 ticks, so 16384 bytes print as 16.000.
    const double min_rate = bytes / static_cast<double>(statistics.minimum);
    // The mean ticks are an integer quotient: the fraction is dropped before
    // any floating-point step.
    const double mean_rate = statistics.accepted == 0
                                 ? std::nan("")
                                 : bytes / static_cast<double>(statistics.sum / statistics.accepted);
    char min_text[64];
    char mean_text[64];
    format_rate(min_text, min_rate);
    format_rate(mean_text, mean_rate);
    // Two texts of at most 63 characters and 24 fixed ones make 150, so the line is not cut.
    char line[160];
    std::snprintf(line, sizeof line, "Bytes/Cycle: %s Min %s Mean\n", min_text, mean_text);
    return line;
}
