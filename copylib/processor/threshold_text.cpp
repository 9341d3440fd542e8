#include "copylib/processor/threshold_text.h"

namespace {

constexpr std::uint64_t largest = ~std::uint64_t{0};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// log2 of the factor a one-letter suffix stands for; -1 for any other letter.
int suffix_shift(char c)
{
    switch (c) {
    case 'K': case 'k': return 10;
    case 'M': case 'm': return 20;
    case 'G': case 'g': return 30;
    default: return -1;
    }
}

ThresholdText rejected(ThresholdTextVerdict verdict) { return {verdict, 0}; }

// After the digits: letters only means a suffix we might know; anything
// else (a space, a dot, a second number) means the text is no byte count.
ThresholdTextVerdict judge_suffix(const char *rest, int &shift)
{
    shift = 0;
    if (*rest == '\0') return ThresholdTextVerdict::accepted;
    const char *end = rest;
    while (is_letter(*end)) ++end;
    if (*end != '\0') return ThresholdTextVerdict::not_a_number;
    if (end - rest != 1 || suffix_shift(*rest) < 0) return ThresholdTextVerdict::unknown_suffix;
    shift = suffix_shift(*rest);
    return ThresholdTextVerdict::accepted;
}

} // namespace

ThresholdText parse_threshold_text(const char *text)
{
    if (*text == '\0') return rejected(ThresholdTextVerdict::empty);
    if (!is_digit(*text)) return rejected(ThresholdTextVerdict::not_a_number);
    std::uint64_t value = 0;
    bool overflowed = false;
    for (; is_digit(*text); ++text) {
        const auto digit = static_cast<std::uint64_t>(*text - '0');
        if (value > (largest - digit) / 10) overflowed = true;
        value = value * 10 + digit;
    }
    int shift = 0;
    const ThresholdTextVerdict suffix = judge_suffix(text, shift);
    // A malformed text is malformed whatever its digits say.
    if (suffix != ThresholdTextVerdict::accepted) return rejected(suffix);
    if (overflowed || value > (largest >> shift)) return rejected(ThresholdTextVerdict::overflow);
    if (value == 0) return rejected(ThresholdTextVerdict::zero);
    return {ThresholdTextVerdict::accepted, value << shift};
}

const char *threshold_text_verdict_phrase(ThresholdTextVerdict verdict)
{
    switch (verdict) {
    case ThresholdTextVerdict::accepted: return "";
    case ThresholdTextVerdict::empty: return "is empty";
    case ThresholdTextVerdict::not_a_number: return "is not a byte count";
    case ThresholdTextVerdict::unknown_suffix: return "has a suffix other than K, M or G";
    case ThresholdTextVerdict::overflow: return "exceeds 2^64 - 1 bytes";
    case ThresholdTextVerdict::zero: return "is 0, which is no threshold (1 streams every large block)";
    }
    return "";
}
