#include "tools/tune/canary_rule.h"

#include <algorithm>
#include <cmath>

#include "tools/tune/crossover.h"

double lead_margin(double run_noise) { return std::max(2 * run_noise, minimum_margin); }

std::string canary_objection(const SweepCanary &sweep, double margin)
{
    const double moved = sweep.spread.moved(sweep.measures_memory);
    if (moved <= margin) return "";
    return "the machine's speed moved by " + std::to_string(static_cast<int>(std::lround(100 * moved))) +
           "% during " + sweep.sweep + "; run again on a quieter machine";
}

SweepCanary sweep_canary(const CanaryLog &log, const SweepWindow &window)
{
    return {window.sweep, window.measures_memory, log.spread(window.first, window.last + 1)};
}
