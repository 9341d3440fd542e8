// The plain reading of a byte count that the parser targets hold the
// parsers to: decimal digits, then at most one K, M or G (either case) for a
// power of 1024, computed in 128 bits so that no reading can wrap.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

#include "copylib/settings/byte_count_text.h"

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

// 10, 20 or 30 for K, M, G in either case; 0 for any other character.
inline unsigned suffix_shift(char letter)
{
    switch (letter) {
    case 'K': case 'k': return 10;
    case 'M': case 'm': return 20;
    case 'G': case 'g': return 30;
    default: return 0;
    }
}

inline constexpr unsigned __int128 largest_byte_count = ~std::uint64_t{0};

// The verdict the documentation gives a text, and its bytes when accepted:
// no digits first is no number; after the digits, anything but letters is no
// number, letters other than one K, M or G an unknown suffix; a well-formed
// count beyond 2^64 - 1 overflows; 0 is refused unless `zero_bytes` accepts it.
inline ByteCount expected_byte_count(std::string_view text, ZeroBytes zero_bytes)
{
    using enum ByteCountVerdict;
    if (text.empty()) return {empty, 0};
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0) return {not_a_number, 0};
    const std::string_view after = text.substr(digits);
    const bool only_letters = std::all_of(after.begin(), after.end(),
                                          [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    if (!only_letters) return {not_a_number, 0};
    const unsigned shift = after.size() == 1 ? suffix_shift(after[0]) : 0;
    if (!after.empty() && shift == 0) return {unknown_suffix, 0};
    const unsigned __int128 bytes = *decimal_digits_value(text.substr(0, digits)) << shift;
    if (bytes > largest_byte_count) return {overflow, 0};
    if (bytes == 0 && zero_bytes == ZeroBytes::refused) return {ByteCountVerdict::zero, 0};
    return {accepted, static_cast<std::uint64_t>(bytes)};
}
