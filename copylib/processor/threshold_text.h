// Reading a byte count such as "16M" from text: what the environment variable
// that sets the non-temporal threshold holds.
#pragma once

#include <cstdint>

// Why a text is not a threshold; `accepted` when it is one.
enum class ThresholdTextVerdict : std::uint8_t {
    accepted,
    empty,
    not_a_number,   // does not start with a digit, or has more than a suffix after them
    unknown_suffix, // digits followed by letters other than one K, M or G
    overflow,       // more than 2^64 - 1 bytes
    zero,           // 0 is the library's "no threshold set", never a threshold
};

struct ThresholdText {
    ThresholdTextVerdict verdict;
    std::uint64_t bytes; // 0 unless accepted
};

// Decimal digits, then optionally one suffix K, M or G (either case: times
// 1024, 1024^2, 1024^3). Nothing else: no sign, no white space, no "KiB".
// Reads only the text; no allocation, no library call, so the copy library
// can use it on fast_copy's first call.
ThresholdText parse_threshold_text(const char *text);

// What a verdict means, as a phrase ("has a suffix other than K, M or G");
// "" for accepted.
const char *threshold_text_verdict_phrase(ThresholdTextVerdict verdict);
