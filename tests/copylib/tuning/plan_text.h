// A tuning plan from the variables' text, for tests: nullptr or "" leaves a
// part empty; a text that is refused fails the test.
#pragma once

#include <gtest/gtest.h>

#include "copylib/tuning/count_ranges.h"
#include "copylib/tuning/tuning_plan.h"

inline CountRanges ranges_from_text(const char *text, RangeWidths widths = RangeWidths::refused)
{
    if (text == nullptr || *text == '\0') return {};
    const CountRangesText parsed = parse_count_ranges(text, widths);
    EXPECT_EQ(parsed.verdict, CountRangesVerdict::accepted) << text;
    return parsed.ranges;
}

inline TuningPlan plan_from_text(const char *string_move, const char *medium_copy)
{
    return {ranges_from_text(string_move), ranges_from_text(medium_copy, RangeWidths::accepted)};
}
