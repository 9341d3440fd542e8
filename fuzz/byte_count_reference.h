// The plain reading of a byte count that the parser targets hold the
// parsers to: decimal digits, then at most one suffix letter for a power of
// 1024, computed in 128 bits so that no reading can wrap.
#pragma once

#include <optional>
#include <string_view>

// The text's digits as a number, saturated at 2^64 (past any 64-bit count,
// and still in range when shifted by a suffix); nullopt when text is empty or
// not all decimal digits.
inline std::optional<unsigned __int128> decimal_digits_value(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    constexpr unsigned __int128 saturated = static_cast<unsigned __int128>(1) << 64;
    unsigned __int128 value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<unsigned>(digit - '0');
        if (value > saturated) value = saturated;
    }
    return value;
}

// 10, 20 or 30 for K, M, G (and, when lower case counts, k, m, g); 0 for any
// other character.
inline unsigned suffix_shift(char letter, bool lower_case_counts)
{
    switch (letter) {
    case 'K': return 10;
    case 'M': return 20;
    case 'G': return 30;
    case 'k': return lower_case_counts ? 10 : 0;
    case 'm': return lower_case_counts ? 20 : 0;
    case 'g': return lower_case_counts ? 30 : 0;
    default: return 0;
    }
}

inline constexpr unsigned __int128 largest_byte_count = ~std::uint64_t{0};
