// The non-temporal threshold a fuzz input sets for its copy, move or fill.
#pragma once

#include <cstdint>

#include "fuzz/fuzz_input.h"

// 0 for the library's default; otherwise small enough that counts up to
// largest_count reach the non-temporal paths.
inline std::uint64_t choose_threshold(FuzzInput &input, std::uint64_t largest_count)
{
    switch (input.byte_below(4)) {
    case 0:
    case 1: return 0;
    case 2: return 1 + input.below(4096);
    default: return 1 + input.below(largest_count);
    }
}
