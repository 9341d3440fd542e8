// The threshold text (COPYLIB_NONTEMPORAL_THRESHOLD, copylib_tune --max-size)
// against its documented grammar: digits, then at most one K, M or G in
// either case; every other text refused, with the verdict the documentation
// gives for it.
#include <algorithm>
#include <cctype>
#include <string>

#include "copylib/processor/threshold_text.h"
#include "fuzz/byte_count_reference.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

ThresholdText expected_reading(std::string_view text)
{
    using enum ThresholdTextVerdict;
    if (text.empty()) return {empty, 0};
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0) return {not_a_number, 0};
    const std::string_view after = text.substr(digits);
    unsigned shift = 0;
    if (!after.empty()) {
        for (const char c : after) {
            if (!is_letter(c)) return {not_a_number, 0};
        }
        shift = after.size() == 1 ? suffix_shift(after[0], true) : 0;
        if (shift == 0) return {unknown_suffix, 0};
    }
    const unsigned __int128 bytes = *decimal_digits_value(text.substr(0, digits)) << shift;
    if (bytes > largest_byte_count) return {overflow, 0};
    if (bytes == 0) return {zero, 0};
    return {accepted, static_cast<std::uint64_t>(bytes)};
}

} // namespace

int fuzz_threshold_text(const std::uint8_t *data, std::size_t size)
{
    // What an environment variable or argument can hold: text up to a zero byte.
    const std::string text = FuzzInput(data, size).text_piece();
    const ThresholdText read = parse_threshold_text(text.c_str());
    const ThresholdText expected = expected_reading(text);
    FUZZ_CHECK(read.verdict == expected.verdict, quoted(text), " read with verdict ", static_cast<int>(read.verdict),
               " (", threshold_text_verdict_phrase(read.verdict), "), expected ", static_cast<int>(expected.verdict),
               " (", threshold_text_verdict_phrase(expected.verdict), ")");
    FUZZ_CHECK(read.bytes == expected.bytes, quoted(text), " read as ", read.bytes, " bytes, expected ",
               expected.bytes);
    const bool has_phrase = *threshold_text_verdict_phrase(read.verdict) != '\0';
    FUZZ_CHECK(has_phrase == (read.verdict != ThresholdTextVerdict::accepted), quoted(text),
               ": a refusal must say why, an acceptance must not");
    return 0;
}
