// Reading a byte count such as "16M" from text: the one spelling every
// variable and option of the project that takes a byte count accepts.
#pragma once

#include <cstdint>
#include <string_view>

// Why a text is not a byte count; `accepted` when it is one.
enum class ByteCountVerdict : std::uint8_t {
    accepted,
    empty,
    not_a_number,   // does not start with a digit, or has more than a suffix after them
    unknown_suffix, // digits followed by letters other than one K, M or G
    overflow,       // more than 2^64 - 1 bytes
    zero,           // 0 where the caller asked for at least one byte
};

struct ByteCount {
    ByteCountVerdict verdict;
    std::uint64_t bytes; // 0 unless accepted
};

enum class ZeroBytes : std::uint8_t { accepted, refused };

// Decimal digits, then optionally one suffix K, M or G (either case: times
// 1024, 1024^2, 1024^3). Nothing else: no sign, no white space, no "KiB".
// Reads only the text it is given; no allocation, no library call, so the
// copy library can use it on fast_copy's first call.
ByteCount parse_byte_count(std::string_view text, ZeroBytes zero = ZeroBytes::refused);

// The same for a NUL-terminated text.
ByteCount parse_byte_count(const char *text, ZeroBytes zero = ZeroBytes::refused);

// text[from, from + length), clipped to the text: string_view::substr's
// range check would bring the C++ runtime's exceptions into a library that C
// programs link.
inline std::string_view text_slice(std::string_view text, std::size_t from,
                                   std::size_t length = std::string_view::npos)
{
    if (from > text.size()) from = text.size();
    if (length > text.size() - from) length = text.size() - from;
    return std::string_view(text.data() + from, length);
}

// What a verdict means, as a phrase ("has a suffix other than K, M or G");
// "" for accepted.
const char *byte_count_verdict_phrase(ByteCountVerdict verdict);
