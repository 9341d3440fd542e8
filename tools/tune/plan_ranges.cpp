/*
 * Turns per-size verdicts into the ranges of counts a plan names. choose_strategies gives each
 * size one strategy, ranges_of folds neighbouring equal choices into half-open ranges, and
 * merged_ranges and joined_ranges combine lists from different widths or sweeps before ranges_text
 * spells them. The sizes must come in ascending order, because a range ends at whatever size
 * follows it in the list.
 */
#include "tools/tune/plan_ranges.h"

#include <algorithm>

#include "copylib/tuning/count_ranges_text.h"

std::vector<SizeChoice> choose_strategies(const std::vector<std::uint64_t> &sizes, Strategy base,
                                          const std::vector<CandidateVerdicts> &candidates)
{
    std::vector<SizeChoice> choices;
    for (const std::uint64_t size : sizes) {
        SizeChoice choice{size, base};
        double best = 0;
        for (const CandidateVerdicts &candidate : candidates) {
            const SizeVerdict *verdict = verdict_at(candidate.verdicts, size);
            // The comparison is strict, so of equal medians the earlier candidate stays.
            if (!verdict || verdict->leader != Leader::second || verdict->second_median <= best) continue;
            best = verdict->second_median;
            choice.strategy = candidate.strategy;
        }
        choices.push_back(choice);
    }
    return choices;
}

std::vector<CopyRange> ranges_of(const std::vector<SizeChoice> &choices, Strategy strategy, std::uint64_t top)
{
    std::vector<CopyRange> ranges;
    bool in_run = false;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].strategy != strategy) {
            // With sizes 1K, 2K and 4K and the strategy chosen at the first two, the range is 1K
            // up to, not including, 4K.
            if (in_run) ranges.back().to = choices[i].size;
            in_run = false;
        } else if (!in_run) {
            ranges.push_back({choices[i].size, top});
            in_run = true;
        }
    }
    return ranges;
}

std::vector<CopyRange> merged_ranges(std::vector<CopyRange> first, const std::vector<CopyRange> &second)
{
    first.insert(first.end(), second.begin(), second.end());
    std::sort(first.begin(), first.end(),
              [](const CopyRange &a, const CopyRange &b) { return a.from < b.from; });
    return first;
}

std::vector<CopyRange> joined_ranges(std::vector<CopyRange> lower, const std::vector<CopyRange> &upper)
{
    for (const CopyRange &range : upper) {
        // 128 to 256K followed by 256K with no upper bound becomes 128 with no upper bound; the
        // joined range keeps the lower one's width.
        if (!lower.empty() && lower.back().to == range.from) {
            lower.back().to = range.to;
        } else {
            lower.push_back(range);
        }
    }
    return lower;
}

std::string ranges_text(const std::vector<CopyRange> &ranges)
{
    CountRanges list;
    for (const CopyRange &range : ranges) {
        // The list has a fixed capacity, so ranges past it are not written; recommend empties a
        // longer list beforehand.
        if (list.size == max_count_ranges) break;
        list.ranges[list.size++] = {range.from, range.to == 0 ? unbounded_count : range.to, range.width};
    }
    return count_ranges_text(list);
}
