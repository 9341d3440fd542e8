/*
 * Writes one ratio result into the benchmark's counters, leaving out a bound that is not finite.
 */
#include "bench/paired/ratio_counters.h"

#include <cmath>

void set_ratio_counters(benchmark::State &state, const std::string &name, const ContenderResult &result)
{
    state.counters[name] = result.median_ratio;
    if (std::isfinite(result.low)) state.counters[name + "_low"] = result.low;
    if (std::isfinite(result.high)) state.counters[name + "_high"] = result.high;
}
