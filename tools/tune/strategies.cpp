/*
 * Names the strategies and turns a sweep's rates into the pairs that judge_sizes compares.
 * pairs_of and pairs_against_best look strategies up through SizeRates::of and pass over a size
 * where one is absent, so a result may hold fewer sizes than its sweep, still in the sweep's
 * order.
 */
#include "tools/tune/strategies.h"

#include <algorithm>

const char *strategy_name(Strategy strategy)
{
    switch (strategy) {
    case Strategy::ordinary: return "ordinary";
    case Strategy::nontemporal: return "non-temporal";
    case Strategy::string_move: return "rep_movsb";
    case Strategy::medium: return "medium";
    case Strategy::medium_32: return "medium_32";
    }
    return "";
}

const std::vector<double> *SizeRates::of(Strategy strategy) const
{
    const auto found = std::find(strategies.begin(), strategies.end(), strategy);
    // The position in strategies indexes rates, so both must be filled in step. The pointer refers
    // into this object and lasts only while rates is left unchanged.
    return found == strategies.end() ? nullptr : &rates[static_cast<std::size_t>(found - strategies.begin())];
}

std::vector<SizeSamples> pairs_of(const std::vector<SizeRates> &sweep, Strategy first, Strategy second)
{
    std::vector<SizeSamples> pairs;
    for (const SizeRates &size : sweep) {
        if (size.of(first) && size.of(second)) pairs.push_back({size.size, *size.of(first), *size.of(second)});
    }
    return pairs;
}

std::vector<SizeSamples> pairs_against_best(const std::vector<SizeRates> &sweep, Strategy first_a, Strategy first_b,
                                            Strategy second)
{
    std::vector<SizeSamples> pairs;
    for (const SizeRates &size : sweep) {
        const std::vector<double> *a = size.of(first_a);
        const std::vector<double> *b = size.of(first_b);
        if (!a || !b || !size.of(second)) continue;
        std::vector<double> best;
        // The better kind is picked trial by trial, which keeps the pairing with second: rates 10,
        // 12 and 11, 9 give 11, 12. Trials past the shorter list are dropped.
        for (std::size_t i = 0; i < a->size() && i < b->size(); ++i) best.push_back(std::max((*a)[i], (*b)[i]));
        pairs.push_back({size.size, std::move(best), *size.of(second)});
    }
    return pairs;
}
