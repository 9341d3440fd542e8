// The text of a range list as a string, for tools (it allocates: the library
// itself uses the fixed buffers of count_ranges.h).
#pragma once

#include <string>

#include "copylib/tuning/count_ranges.h"

inline std::string count_ranges_text(const CountRanges &ranges)
{
    std::string text(format_count_ranges(ranges, nullptr, 0), '\0');
    format_count_ranges(ranges, text.data(), text.size() + 1);
    return text;
}
