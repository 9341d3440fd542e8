// From per-size verdicts to the ranges of counts a tuning plan gives each
// strategy: decided from measurements alone, so that every rule can be tried
// on tables made up by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tune/crossover.h"
#include "tools/tune/strategies.h"

// Counts from <= count < to; to == 0: no upper bound. `width`: the medium
// path's vector width a medium range names (32 or 64), 0 for none.
struct PlanRange {
    std::uint64_t from;
    std::uint64_t to;
    std::uint32_t width = 0;

    bool operator==(const PlanRange &) const = default;
};

// What the plan applies around a measured size.
struct SizeChoice {
    std::uint64_t size;
    Strategy strategy;

    bool operator==(const SizeChoice &) const = default;
};

// A strategy's verdicts against the base strategy, size by size.
struct CandidateVerdicts {
    Strategy strategy;
    std::vector<SizeVerdict> verdicts;
};

// Per size: of the candidates that lead the base there (by more than the
// margin), the one with the highest median; the base where none leads, but
// for sizes between two a candidate won where it was found equivalent to the
// base (its interval within the margin): they take the candidate.
std::vector<SizeChoice> choose_strategies(const std::vector<std::uint64_t> &sizes, Strategy base,
                                          const std::vector<CandidateVerdicts> &candidates);

// Each run of consecutive sizes given to `strategy` becomes the range from
// its first size up to the next size measured (which chose otherwise); a run
// that reaches the last size ends at `top` (0: no upper bound).
std::vector<PlanRange> ranges_of(const std::vector<SizeChoice> &choices, Strategy strategy, std::uint64_t top);

// Both lists as one, ascending (they must not overlap), each range keeping
// its width: the medium ranges of either width.
std::vector<PlanRange> merged_ranges(std::vector<PlanRange> first, const std::vector<PlanRange> &second);

// Both lists, in order, ranges that touch joined into one.
std::vector<PlanRange> joined_ranges(std::vector<PlanRange> lower, const std::vector<PlanRange> &upper);

// "32K-1M,16M-": the library's range syntax (a width as ":32"), written by
// the library itself;
// "none" for no range. At most max_count_ranges ranges, all the library
// takes in one variable (copylib/tuning/count_ranges.h).
std::string ranges_text(const std::vector<PlanRange> &ranges);
