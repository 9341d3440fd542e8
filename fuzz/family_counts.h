// The counts the move and fill targets try: mostly where their routines
// change their moves (the masked and paired short paths, powers of two, the
// non-temporal threshold), the rest anywhere up to the largest.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fuzz/fuzz_input.h"

// The most a count's choice reads: its kind, then up to three bytes.
inline constexpr std::size_t family_count_choice_bytes = 4;

// base + -128 to 127, within 0 to largest.
inline std::uint64_t around(std::uint64_t base, FuzzInput &choice, std::uint64_t largest)
{
    const auto shift = static_cast<std::int8_t>(choice.byte());
    const std::uint64_t moved = shift < 0 ? base - std::min<std::uint64_t>(base, -static_cast<std::int64_t>(shift))
                                          : base + static_cast<std::uint64_t>(shift);
    return std::min(moved, largest);
}

inline std::uint64_t choose_family_count(FuzzInput &choice, std::uint64_t largest, std::uint64_t threshold)
{
    switch (choice.byte() % 4) {
    case 0: return std::min<std::uint64_t>(choice.below(257), largest);
    case 1: {
        const int largest_power = 63 - __builtin_clzll(largest);
        return around(std::uint64_t{1} << (choice.byte() % (largest_power + 1)), choice, largest);
    }
    case 2: return around(threshold, choice, largest);
    default: return choice.below(largest + 1);
    }
}
