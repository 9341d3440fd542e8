// Lists of byte-count ranges such as "32K-1M,16M-": the spelling of the
// tuning variables, read without allocation so that the library can use it on
// fast_copy's first call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "copylib/settings/byte_count_text.h"

// The counts from <= count < to; to == UINT64_MAX: no upper bound.
// `width`: the medium path's vector width in bytes (32 or 64) where an item
// named one, 0 where it did not (the variant's own medium path).
struct CountRange {
    std::uint64_t from;
    std::uint64_t to;
    std::uint32_t width = 0;
};

// Whether a list's items may end in ":32" or ":64" (COPYLIB_MEDIUM_COPY's may).
enum class RangeWidths : std::uint8_t { refused, accepted };

inline constexpr std::uint64_t unbounded_count = ~std::uint64_t{0};

// A fixed array: a list is read where nothing may be allocated.
inline constexpr std::size_t max_count_ranges = 8;

// Ascending and disjoint when read from text.
struct CountRanges {
    std::size_t size = 0;
    CountRange ranges[max_count_ranges] = {};

    bool contains(std::uint64_t count) const;
};

// Why a text is not a list of ranges; `accepted` when it is one.
enum class CountRangesVerdict : std::uint8_t {
    accepted,
    empty,            // no text at all
    empty_item,       // ",," or a comma at either end
    no_dash,          // an item without the '-' between FROM and TO
    bad_from,         // FROM is not a byte count (see `number`)
    bad_to,           // TO is given but is not a byte count (see `number`)
    reversed,         // FROM >= TO: the range holds no count
    unsorted,         // a range starts below the one before it
    overlapping,      // a range starts inside the one before it
    after_open_range, // anything after a range without an upper bound
    too_many,         // more than max_count_ranges
    bad_width,        // a width suffix other than :32 or :64 (where widths are accepted)
};

struct CountRangesText {
    CountRangesVerdict verdict;
    // For bad_from and bad_to: why the number was refused.
    ByteCountVerdict number = ByteCountVerdict::accepted;
    // The item at fault, from 1; 0 when accepted or empty.
    std::size_t item = 0;
    // The ranges read: all of them when accepted; otherwise those before the
    // item at fault, and for reversed, unsorted and overlapping the faulty
    // range as well (the last one), so a message can show it.
    CountRanges ranges;
};

// Comma-separated "FROM-TO" or "FROM-" items, each bound in the byte-count
// spelling (FROM may be 0), ascending and disjoint, nothing else (no spaces).
// With RangeWidths::accepted an item may end in ":32" or ":64".
// Reads only the text; no allocation, no library call.
CountRangesText parse_count_ranges(std::string_view text, RangeWidths widths = RangeWidths::refused);
CountRangesText parse_count_ranges(const char *text, RangeWidths widths = RangeWidths::refused);

// What a verdict means, as a phrase ("ranges overlap"); "" for accepted.
const char *count_ranges_verdict_phrase(CountRangesVerdict verdict);

// Writes the list as "32K-1M,16M-", each bound in its shortest exact
// spelling (K, M or G where the bytes are a whole multiple), a range's width
// after a colon ("129-512:32") where it has one, "none" for an
// empty list. Writes at most `size` - 1 characters and a terminating NUL
// (nothing for size 0); returns the length the whole text needs.
std::size_t format_count_ranges(const CountRanges &ranges, char *text, std::size_t size);

// Writes why `refused` was refused, e.g. "ranges overlap: 1K-4K and 2K-8K"
// or "TO of range 2 has a suffix other than K, M or G". Same contract as
// format_count_ranges.
std::size_t format_count_ranges_refusal(const CountRangesText &refused, char *text, std::size_t size);
