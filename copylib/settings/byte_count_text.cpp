#include "copylib/settings/byte_count_text.h"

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

ByteCount rejected(ByteCountVerdict verdict) { return {verdict, 0}; }

// After the digits: letters only means a suffix we might know; anything
// else (a space, a dot, a second number) means the text is no byte count.
ByteCountVerdict judge_suffix(std::string_view rest, int &shift)
{
    shift = 0;
    if (rest.empty()) return ByteCountVerdict::accepted;
    std::size_t letters = 0;
    while (letters < rest.size() && is_letter(rest[letters])) ++letters;
    if (letters != rest.size()) return ByteCountVerdict::not_a_number;
    if (letters != 1 || suffix_shift(rest[0]) < 0) return ByteCountVerdict::unknown_suffix;
    shift = suffix_shift(rest[0]);
    return ByteCountVerdict::accepted;
}

} // namespace

ByteCount parse_byte_count(std::string_view text, ZeroBytes zero)
{
    if (text.empty()) return rejected(ByteCountVerdict::empty);
    if (!is_digit(text[0])) return rejected(ByteCountVerdict::not_a_number);
    std::uint64_t value = 0;
    bool overflowed = false;
    std::size_t digits = 0;
    for (; digits < text.size() && is_digit(text[digits]); ++digits) {
        const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
        if (value > (largest - digit) / 10) overflowed = true;
        value = value * 10 + digit;
    }
    int shift = 0;
    const ByteCountVerdict suffix = judge_suffix(text_slice(text, digits), shift);
    // A malformed text is malformed whatever its digits say.
    if (suffix != ByteCountVerdict::accepted) return rejected(suffix);
    if (overflowed || value > (largest >> shift)) return rejected(ByteCountVerdict::overflow);
    if (value == 0 && zero == ZeroBytes::refused) return rejected(ByteCountVerdict::zero);
    return {ByteCountVerdict::accepted, value << shift};
}

ByteCount parse_byte_count(const char *text, ZeroBytes zero)
{
    // Counted here rather than with strlen: nothing outside this file runs.
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return parse_byte_count(std::string_view(text, length), zero);
}

const char *byte_count_verdict_phrase(ByteCountVerdict verdict)
{
    switch (verdict) {
    case ByteCountVerdict::accepted: return "";
    case ByteCountVerdict::empty: return "is empty";
    case ByteCountVerdict::not_a_number: return "is not a byte count";
    case ByteCountVerdict::unknown_suffix: return "has a suffix other than K, M or G";
    case ByteCountVerdict::overflow: return "exceeds 2^64 - 1 bytes";
    case ByteCountVerdict::zero: return "is 0, where at least one byte is needed";
    }
    return "";
}
