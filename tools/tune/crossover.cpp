/*
 * Compares two strategies size by size and works out from where the second one wins for good. The
 * samples are speeds; judge_sizes turns them into times and gets one verdict for each size.
 * find_crossover and leading_ranges read these verdicts in ascending order of size, and
 * recommend_threshold joins the crossovers of several modes into one number. When there is no
 * clear answer, the result carries a reason in place of a size.
 */
#include "tools/tune/crossover.h"

#include <algorithm>

#include "measure/compare/comparison.h"


// Each ratio is second over first within one trial, so above 1 the second is faster. Trials that
// only one side has are dropped, as are those where the first speed is not positive.
SampleSummary pair_ratios(const SizeSamples &samples)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < samples.first.size() && i < samples.second.size(); ++i) {
        if (samples.first[i] > 0) ratios.push_back(samples.second[i] / samples.first[i]);
    }
    return summarise_samples(std::move(ratios));
}

// One noise figure for each size of each sweep, then their median, so a few rough sizes hardly
// move the result.
double run_noise(const std::vector<std::vector<SizeSamples>> &sweeps)
{
    std::vector<double> noises;
    for (const auto &sweep : sweeps) {
        for (const SizeSamples &samples : sweep) noises.push_back(pair_ratios(samples).noise);
    }
    return median_of(std::move(noises));
}

namespace {

Leader leader_of(EffectCall call)
{
    switch (call) {
    case EffectCall::faster: return Leader::second;
    case EffectCall::slower: return Leader::first;
    // Both calls give a tie; the verdict keeps the call itself, so the two can still be told
    // apart.
    case EffectCall::equivalent:
    case EffectCall::undecided: break;
    }
    return Leader::tie;
}

// Trial by trial, the time each strategy took for the same bytes.
std::vector<std::vector<double>> times_of(const SizeSamples &samples)
{
    std::vector<std::vector<double>> times(2);
    for (std::size_t i = 0; i < samples.first.size() && i < samples.second.size(); ++i) {
        // A speed that is not positive becomes a time of 0, which avoids a division by zero and
        // keeps both lists the same length.
        times[0].push_back(samples.first[i] > 0 ? 1 / samples.first[i] : 0);
        times[1].push_back(samples.second[i] > 0 ? 1 / samples.second[i] : 0);
    }
    return times;
}

} // namespace

std::vector<SizeVerdict> judge_sizes(const std::vector<SizeSamples> &sweep, double minimum_effect)
{
    std::vector<SizeVerdict> verdicts;
    for (const SizeSamples &samples : sweep) {
        // The second strategy is named last, so its result is taken from the back.
        const ContenderResult second = judge_trials({"first", "second"}, times_of(samples), minimum_effect).back();
        verdicts.push_back({samples.size, median_of(samples.first), median_of(samples.second), second.median_ratio,
                            minimum_effect, leader_of(second.call), second.low, second.high, second.trials,
                            second.call});
    }
    return verdicts;
}

namespace {

// At least as fast: ahead beyond the margin, or not led and not behind at
// all.
bool second_at_least_as_fast(const SizeVerdict &verdict)
{
    return verdict.leader == Leader::second || (verdict.leader == Leader::tie && verdict.ratio >= 1);
}

} // namespace

// Example: with leaders first, tie (ratio 1.01), second, second, the final run starts at the tie
// and the crossover is the third size. With second, tie (0.99), second, the walk back meets the
// early lead before any lead of `first`, and no size is given.
Crossover find_crossover(const std::vector<SizeVerdict> &verdicts)
{
    if (verdicts.empty()) return {{}, "nothing was measured"};
    // The final run of sizes where `second` is at least as fast ...
    std::size_t start = verdicts.size();
    while (start > 0 && second_at_least_as_fast(verdicts[start - 1])) --start;
    if (start == verdicts.size()) {
        return {{},
                verdicts.back().leader == Leader::first
                    ? "non-temporal stores are slower at the largest size"
                    : "non-temporal stores are behind, within the minimum effect, at the largest size"};
    }
    // ... from its first clear lead on.
    std::size_t from = start;
    while (from < verdicts.size() && verdicts[from].leader != Leader::second) ++from;
    // Here the final run holds nothing but ties with a ratio of at least 1.
    if (from == verdicts.size()) return {{}, "non-temporal stores never lead beyond the minimum effect"};
    // Below it, back to the last size where `first` clearly leads: a lead of
    // `second` there means the curves crossed back within the minimum effect.
    for (std::size_t i = from; i > 0 && verdicts[i - 1].leader != Leader::first; --i) {
        if (verdicts[i - 1].leader == Leader::second)
            return {{}, "the curves cross back and forth within the minimum effect"};
    }
    return {verdicts[from].size, ""};
}

const SizeVerdict *verdict_at(const std::vector<SizeVerdict> &verdicts, std::uint64_t size)
{
    for (const SizeVerdict &verdict : verdicts)
        if (verdict.size == size) return &verdict;
    return nullptr;
}

// Sizes 1, 2, 4, 8 led by second, second, tie, second give the ranges 1 to 2 and 8 to 8: a tie
// ends a range just as a lead of `first` does.
std::vector<LeadRange> leading_ranges(const std::vector<SizeVerdict> &verdicts)
{
    std::vector<LeadRange> ranges;
    bool in_range = false;
    for (const SizeVerdict &verdict : verdicts) {
        if (verdict.leader != Leader::second) {
            in_range = false;
        } else if (in_range) {
            ranges.back().to = verdict.size;
        } else {
            ranges.push_back({verdict.size, verdict.size});
            in_range = true;
        }
    }
    return ranges;
}

ThresholdRecommendation recommend_threshold(const std::vector<std::uint64_t> &sizes,
                                            const std::vector<ModeCrossover> &modes)
{
    std::uint64_t crossover = 0;
    for (const ModeCrossover &mode : modes) {
        // One unclear mode is enough to withhold the threshold, and its name goes in front of the
        // reason.
        if (!mode.crossover.from) return {{}, std::string(mode.mode) + ": " + mode.crossover.unclear_because};
        crossover = std::max(crossover, *mode.crossover.from);
    }
    if (modes.empty()) return {{}, "nothing was measured"};
    // The result lies below the largest crossover: the largest measured size under it, but no less
    // than half of it. For crossovers 4096 and 8192 and sizes 4096, 6144 and 8192 it is 6144;
    // without the 6144 it is 4096. The sizes may come in any order.
    std::uint64_t below = crossover / 2;
    for (std::uint64_t size : sizes) {
        if (size < crossover) below = std::max(below, size);
    }
    return {below, ""};
}
