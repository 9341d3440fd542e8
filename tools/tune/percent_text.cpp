/*
 * Checks a percentage's spelling by hand before converting it, so that the number parser sees only
 * text already known to be plain digits with an optional fraction. Each refusal goes through one
 * helper that sets the reason, if the caller asked for one, and returns nullopt. On success *why
 * is left untouched.
 */
#include "tools/tune/percent_text.h"

#include <charconv>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of [0-9]+(\.[0-9]+)? at the start, 0 when there is none.
std::size_t decimal_length(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == 0) return 0;
    if (i < text.size() && text[i] == '.') {
        std::size_t fraction = i + 1;
        while (fraction < text.size() && is_digit(text[fraction])) ++fraction;
        // "5." gives 0, not 1: a point needs a digit after it.
        if (fraction == i + 1) return 0;
        i = fraction;
    }
    return i;
}

} // namespace

std::optional<double> parse_percent(std::string_view text, const char **why)
{
    const auto refuse = [why](const char *reason) -> std::optional<double> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (text.empty()) return refuse("is empty");
    const std::size_t length = decimal_length(text);
    const std::string_view rest = text.substr(length);
    // For "2.5%" the length is 3 and the rest is "%".
    if (length == 0 || !(rest.empty() || rest == "%"))
        return refuse("is not a plain decimal (digits, an optional fraction such as .5, an optional %)");
    double percent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + length, percent, std::chars_format::fixed);
    // Both ends are excluded, and a number too large for a double is refused with the same reason.
    if (error != std::errc() || end != text.data() + length || !(percent > 0 && percent < 100))
        return refuse("is not above 0 and below 100");
    return percent / 100;
}
