/*
 * Judges two timings of one variant by the same rules as real contenders, then counts and prints
 * the calls. self_check_verdicts makes one sweep's verdicts; the caller gathers these under sweep
 * names, and both count_self_check and self_check_table read that collection without changing it.
 */
#include "tools/tune/self_check.h"

#include <cmath>
#include <cstdio>

#include "tools/tune/size_text.h"

std::vector<SizeVerdict> self_check_verdicts(const std::vector<SizeRates> &sweep, double minimum_effect)
{
    std::vector<SizeSamples> pairs;
    // The two timings are taken by position: SizeRates::of returns the first entry of a strategy,
    // so it could not reach a second timing of the same one. A size with a single timing has no
    // pair and gets no verdict.
    for (const SizeRates &size : sweep)
        if (size.rates.size() >= 2) pairs.push_back({size.size, size.rates[0], size.rates[1]});
    return judge_sizes(pairs, minimum_effect);
}

SelfCheckCount count_self_check(const std::vector<SelfCheckSweep> &sweeps)
{
    SelfCheckCount count{0, 0, 0};
    for (const SelfCheckSweep &sweep : sweeps) {
        for (const SizeVerdict &verdict : sweep.verdicts) {
            ++count.sizes;
            if (verdict.call == EffectCall::faster || verdict.call == EffectCall::slower) ++count.false_calls;
            // An equivalent size adds to the total alone, so the two other counts need not sum to
            // it.
            if (verdict.call == EffectCall::undecided) ++count.undecided;
        }
    }
    return count;
}

std::string self_check_table(const std::vector<SelfCheckSweep> &sweeps)
{
    std::string text = "Self-check: the variant against itself, every size of every sweep; ratio: the\n"
                       "second timing / the first over the trials, with its 95% interval; a call of\n"
                       "faster or slower is a false call.\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-18s %-6s %6s %13s %7s %s\n", "sweep", "size", "ratio", "interval", "trials",
                  "call");
    text += line;
    for (const SelfCheckSweep &sweep : sweeps) {
        for (const SizeVerdict &verdict : sweep.verdicts) {
            // The dash stays when either bound is infinite, which is how a verdict marks too few
            // trials for an interval.
            char interval[40] = "-";
            if (std::isfinite(verdict.low) && std::isfinite(verdict.high))
                std::snprintf(interval, sizeof interval, "%.3f..%.3f", verdict.low, verdict.high);
            std::snprintf(line, sizeof line, "%-18s %-6s %6.3f %13s %7zu %s\n", sweep.name.c_str(),
                          size_text(verdict.size).c_str(), verdict.ratio, interval, verdict.trials,
                          effect_call_name(verdict.call));
            text += line;
        }
    }
    return text;
}
