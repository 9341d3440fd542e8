#include "driver/parse_decimal.h"

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::int32_t parse_decimal(const char *text)
{
    while (is_space(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    // Unsigned arithmetic wraps modulo 2^32 by definition.
    std::uint32_t value = 0;
    while (is_digit(*text)) {
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
        ++text;
    }
    if (negative) {
        value = 0u - value;
    }
    // Two's-complement reading of the 32 bits (defined behaviour since C++20).
    return static_cast<std::int32_t>(value);
}
