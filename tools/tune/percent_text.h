// Reading a percentage such as "2.5%" from an option: plain decimal digits,
// one optional fraction, one optional "%", nothing else. No sign, no
// exponent, no hexadecimal ("0x10" is not 16%), no white space.
#pragma once

#include <optional>
#include <string_view>

// The percentage as a fraction (2.5% gives 0.025), when the text is one
// above 0 and below 100; nullopt otherwise, and *why says which rule it broke.
std::optional<double> parse_percent(std::string_view text, const char **why = nullptr);
