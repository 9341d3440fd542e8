/*
 * Turns per-size verdicts into one strategy per size, then into half-open ranges of counts, and
 * finally into the library's text. Choosing comes first and includes filling small gaps, since the
 * range builder starts a new range wherever the strategy changes. The steps work on neighbours in
 * a list, so sizes and ranges are expected in ascending order. An upper end of 0 stands for no
 * bound until the text is written.
 */
#include "tools/tune/plan_ranges.h"

#include <algorithm>

#include "copylib/tuning/count_ranges_text.h"

namespace {

bool equivalent_at(const CandidateVerdicts &candidate, std::uint64_t size)
{
    // A size the candidate has no verdict for counts as not equivalent, so it stops a bridge.
    const SizeVerdict *verdict = verdict_at(candidate.verdicts, size);
    return verdict != nullptr && verdict->call == EffectCall::equivalent;
}

// Sizes left to the base between two sizes a candidate won, where the
// candidate was found equivalent to the base at each: the candidate, which
// costs at most the minimum effect there, so that its range stays whole (a
// gap in it would send those counts through the tuned entry's class table,
// not the inline path).
void bridge_equivalent_sizes(std::vector<SizeChoice> &choices, Strategy base, const CandidateVerdicts &candidate)
{
    std::size_t i = 0;
    while (i < choices.size()) {
        std::size_t end = i;
        while (end < choices.size() && choices[end].strategy == base && equivalent_at(candidate, choices[end].size))
            ++end;
        // The run needs the same candidate on both sides. One that touches either end of the list,
        // or lies between two different strategies, stays with the base.
        const bool bounded = end > i && i > 0 && end < choices.size() &&
                             choices[i - 1].strategy == candidate.strategy && choices[end].strategy == candidate.strategy;
        if (bounded)
            for (std::size_t k = i; k < end; ++k) choices[k].strategy = candidate.strategy;
        // Either way i moves forward: to the size that stopped the run, or past one that could not
        // start it.
        i = end > i ? end : i + 1;
    }
}

} // namespace

std::vector<SizeChoice> choose_strategies(const std::vector<std::uint64_t> &sizes, Strategy base,
                                          const std::vector<CandidateVerdicts> &candidates)
{
    std::vector<SizeChoice> choices;
    for (const std::uint64_t size : sizes) {
        SizeChoice choice{size, base};
        double best = 0;
        for (const CandidateVerdicts &candidate : candidates) {
            const SizeVerdict *verdict = verdict_at(candidate.verdicts, size);
            // The comparison is strict, so on equal medians the earlier candidate keeps the size.
            if (!verdict || verdict->leader != Leader::second || verdict->second_median <= best) continue;
            best = verdict->second_median;
            choice.strategy = candidate.strategy;
        }
        choices.push_back(choice);
    }
    // Bridging waits until every size has its choice, because it looks at the winner after the
    // gap. Sizes one candidate fills are no longer the base's for the candidates after it.
    for (const CandidateVerdicts &candidate : candidates) bridge_equivalent_sizes(choices, base, candidate);
    return choices;
}

std::vector<PlanRange> ranges_of(const std::vector<SizeChoice> &choices, Strategy strategy, std::uint64_t top)
{
    std::vector<PlanRange> ranges;
    bool in_run = false;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].strategy != strategy) {
            // The range closes at the first size that chose otherwise: with 192 and 256 won out of
            // 128, 192, 256 and 384, it runs from 192 up to 384.
            if (in_run) ranges.back().to = choices[i].size;
            in_run = false;
        } else if (!in_run) {
            // `top` is provisional and survives only if the run reaches the last size.
            ranges.push_back({choices[i].size, top});
            in_run = true;
        }
    }
    return ranges;
}

std::vector<PlanRange> merged_ranges(std::vector<PlanRange> first, const std::vector<PlanRange> &second)
{
    first.insert(first.end(), second.begin(), second.end());
    std::sort(first.begin(), first.end(),
              [](const PlanRange &a, const PlanRange &b) { return a.from < b.from; });
    return first;
}

std::vector<PlanRange> joined_ranges(std::vector<PlanRange> lower, const std::vector<PlanRange> &upper)
{
    for (const PlanRange &range : upper) {
        // Only the last range so far is compared, and it may grow again on the next pass. 32K to
        // 256K followed by 256K to 0 becomes 32K without a bound, with the lower range's width.
        if (!lower.empty() && lower.back().to == range.from) {
            lower.back().to = range.to;
        } else {
            lower.push_back(range);
        }
    }
    return lower;
}

std::string ranges_text(const std::vector<PlanRange> &ranges)
{
    CountRanges list;
    for (const PlanRange &range : ranges) {
        // Ranges past the limit are left out of the text, which for an ascending list are the
        // highest counts.
        if (list.size == max_count_ranges) break;
        list.ranges[list.size++] = {range.from, range.to == 0 ? unbounded_count : range.to, range.width};
    }
    return count_ranges_text(list);
}
