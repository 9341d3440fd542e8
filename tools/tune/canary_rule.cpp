/*
 * Cuts one sweep's stretch out of the canary's log and words how far the speed moved: 0.484
 * against a margin of 0.05 reads 48%.
 */
#include "tools/tune/canary_rule.h"

#include <cmath>

std::string canary_remark(const SweepCanary &sweep, double margin)
{
    const double moved = sweep.spread.moved(sweep.measures_memory);
    if (moved <= margin) return "";
    return "the machine's speed moved by " + std::to_string(static_cast<int>(std::lround(100 * moved))) +
           "% during " + sweep.sweep;
}

// `window.last` is itself a reading of the sweep, hence the + 1.
SweepCanary sweep_canary(const CanaryLog &log, const SweepWindow &window)
{
    return {window.sweep, window.measures_memory, log.spread(window.first, window.last + 1)};
}
