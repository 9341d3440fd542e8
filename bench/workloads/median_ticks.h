// The ticks of the median iteration: an iteration that the scheduler or the
// machine's other work interrupted is left out rather than averaged in.
// Reorders `ticks`; at least 1, so that a rate can divide by it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::uint64_t median_ticks(std::vector<std::uint64_t> &ticks)
{
    const auto middle = ticks.begin() + static_cast<std::ptrdiff_t>(ticks.size() / 2);
    std::nth_element(ticks.begin(), middle, ticks.end());
    return std::max<std::uint64_t>(*middle, 1);
}
