// The range lists of COPYLIB_STRING_MOVE and COPYLIB_MEDIUM_COPY ("32K-1M,16M-")
// against a plain reading of their documented form: comma-separated FROM-TO
// or FROM- items in the byte-count spelling (FROM may be 0), ascending and
// disjoint, at most max_count_ranges. Beyond the reading: an accepted list
// written out reads back the same; the written text and the reason for a
// refusal never pass the end of a buffer (which ends at a guard page) and are
// cut short, not garbled; and a list contains exactly the counts of its ranges.
#include <cstring>
#include <string>
#include <vector>

#include "copylib/tuning/count_ranges.h"
#include "fuzz/byte_count_reference.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "tests/support/guarded_region.h"

namespace {

// What expected_ranges works out and check_reading compares against. The defaults describe an
// accepted list, with item 0; a refusal inside the list sets item to the position counted from 1.
struct ExpectedRanges {
    CountRangesVerdict verdict = CountRangesVerdict::accepted;
    // Stays accepted unless the verdict is bad_from or bad_to, where it carries the reason the
    // number itself was refused.
    ByteCountVerdict number = ByteCountVerdict::accepted;
    std::size_t item = 0;
    std::vector<CountRange> ranges; // as count_ranges.h says a refusal keeps them
};

// Takes the reading so far by value and returns it with the refusal filled in, so the ranges
// gathered before the fault stay in the result.
ExpectedRanges refused(ExpectedRanges read, CountRangesVerdict verdict, std::size_t item,
                       ByteCountVerdict number = ByteCountVerdict::accepted)
{
    read.verdict = verdict;
    read.item = item;
    read.number = number;
    return read;
}

// Splits the text at its commas first, then judges the items from left to right and returns at the
// first fault. The order of the checks is part of the expectation: an item with two faults must be
// refused for the one tested first here.
ExpectedRanges expected_ranges(std::string_view text)
{
    ExpectedRanges read;
    if (text.empty()) return refused(read, CountRangesVerdict::empty, 0);
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // A trailing comma leaves start at text.size(), where substr still gives an empty view, so
        // "1-2," has a second item that is refused as empty.
        items.push_back(text.substr(start, comma == text.npos ? text.npos : comma - start));
        if (comma == text.npos) break;
        start = comma + 1;
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
        const std::string_view item = items[index];
        const std::size_t number = index + 1;
        if (item.empty()) return refused(read, CountRangesVerdict::empty_item, number);
        // Tested before the item is parsed: in "16M-,x" the second item is refused for following
        // an open range, not for its missing dash.
        if (!read.ranges.empty() && read.ranges.back().to == unbounded_count) {
            return refused(read, CountRangesVerdict::after_open_range, number);
        }
        // The first dash splits the item; a later one stays in the TO text, for the number reader
        // to judge.
        const std::size_t dash = item.find('-');
        if (dash == item.npos) return refused(read, CountRangesVerdict::no_dash, number);
        const ByteCount from = expected_byte_count(item.substr(0, dash), ZeroBytes::accepted);
        if (from.verdict != ByteCountVerdict::accepted) {
            return refused(read, CountRangesVerdict::bad_from, number, from.verdict);
        }
        const std::string_view to_text = item.substr(dash + 1);
        const ByteCount to = to_text.empty() ? ByteCount{ByteCountVerdict::accepted, unbounded_count}
                                             : expected_byte_count(to_text, ZeroBytes::accepted);
        if (to.verdict != ByteCountVerdict::accepted) return refused(read, CountRangesVerdict::bad_to, number, to.verdict);
        // Comes after both numbers are read, so a bad number in a surplus item is reported as
        // that, and before the push, so at most max_count_ranges ranges are kept.
        if (read.ranges.size() == max_count_ranges) return refused(read, CountRangesVerdict::too_many, number);
        // Pushed before the order checks, so a reversed, unsorted or overlapping range is itself
        // among the ranges kept with the refusal.
        read.ranges.push_back({from.bytes, to.bytes});
        // TO is exclusive, so equal bounds would hold no count and are refused as reversed too.
        if (from.bytes >= to.bytes) return refused(read, CountRangesVerdict::reversed, number);
        if (read.ranges.size() > 1) {
            // The last element is the range just pushed, hence size - 2. After "10-20", "5-7" is
            // unsorted and "15-30" overlaps, while "20-30" is fine because 20 is not in the first
            // range.
            const CountRange &before = read.ranges[read.ranges.size() - 2];
            if (from.bytes < before.from) return refused(read, CountRangesVerdict::unsorted, number);
            if (from.bytes < before.to) return refused(read, CountRangesVerdict::overlapping, number);
        }
    }
    return read;
}

void check_reading(const std::string &text, const CountRangesText &read, const ExpectedRanges &expected)
{
    FUZZ_CHECK(read.verdict == expected.verdict && read.item == expected.item && read.number == expected.number,
               quoted(text), " read with verdict ", static_cast<int>(read.verdict), " at item ", read.item,
               " (number ", static_cast<int>(read.number), "), expected ", static_cast<int>(expected.verdict),
               " at item ", expected.item, " (number ", static_cast<int>(expected.number), ")");
    // Must come before the loop: a failed check throws, so the index below stays within both
    // lists.
    FUZZ_CHECK(read.ranges.size == expected.ranges.size(), quoted(text), " kept ", read.ranges.size,
               " ranges, expected ", expected.ranges.size());
    for (std::size_t i = 0; i < read.ranges.size; ++i) {
        FUZZ_CHECK(read.ranges.ranges[i].from == expected.ranges[i].from &&
                       read.ranges.ranges[i].to == expected.ranges[i].to,
                   quoted(text), " range ", i, " read as ", read.ranges.ranges[i].from, "-", read.ranges.ranges[i].to,
                   ", expected ", expected.ranges[i].from, "-", expected.ranges[i].to);
    }
}

// Writes with `write` into a buffer of `size` bytes that ends at a guard
// page, and checks the result is the whole text's first size - 1 bytes.
template <class Write>
std::string check_written(const char *what, Write write, std::size_t size)
{
    // Kept between calls, one for each type of Write.
    static GuardedRegion region(4096);
    // With no buffer the writer just reports the length, without the terminator, which sizes the
    // string below.
    const std::size_t length = write(nullptr, 0);
    std::string whole(length, '\0');
    FUZZ_CHECK(write(whole.data(), length + 1) == length && std::strlen(whole.c_str()) == length, what,
               ": the whole text is not as long as promised");
    size = std::min(size, region.size());
    // The buffer's last byte is the region's last, so a write one byte too far hits the guard
    // page. With size 0 the pointer is the guard page itself.
    char *const buffer = reinterpret_cast<char *>(region.end()) - size;
    FUZZ_CHECK(write(buffer, size) == length, what, ": a buffer of ", size, " bytes changed the length");
    // An empty buffer has no room for a terminator, so there is no text to read back.
    if (size != 0) {
        const std::string cut(buffer);
        // One byte goes to the terminator: 5 bytes must hold the first 4 characters. When the
        // buffer is larger than needed, substr stops at the end and the whole text is expected.
        FUZZ_CHECK(cut == whole.substr(0, size - 1), what, " in ", size, " bytes: ", quoted(cut), ", whole ",
                   quoted(whole));
    }
    return whole;
}

// Scans the ranges one by one without relying on their order, as the model for
// CountRanges::contains. FROM is included and TO is not.
bool plainly_contains(const CountRanges &ranges, std::uint64_t count)
{
    for (std::size_t i = 0; i < ranges.size; ++i) {
        if (ranges.ranges[i].from <= count && count < ranges.ranges[i].to) return true;
    }
    return false;
}

} // namespace

int fuzz_count_ranges(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // The order of these reads fixes what a stored input means. Text up to a zero byte comes
    // first, then one byte and eight bytes; an input that holds just text gets 0 for both numbers.
    const std::string text = input.text_piece();
    const std::size_t buffer_size = input.byte();
    const auto extra_count = input.number<std::uint64_t>();

    const CountRangesText read = parse_count_ranges(std::string_view(text));
    check_reading(text, read, expected_ranges(text));
    // text_piece stops at a zero byte, so the C string holds the same characters and must give the
    // same reading.
    const CountRangesText read_from_c_string = parse_count_ranges(text.c_str());
    check_reading(text, read_from_c_string, expected_ranges(text));

    if (read.verdict != CountRangesVerdict::accepted) {
        check_written(
            "the refusal",
            [&](char *buffer, std::size_t buffer_bytes) {
                return format_count_ranges_refusal(read, buffer, buffer_bytes);
            },
            buffer_size);
        return 0;
    }
    const std::string written = check_written(
        "the list",
        [&](char *buffer, std::size_t buffer_bytes) { return format_count_ranges(read.ranges, buffer, buffer_bytes); },
        buffer_size);
    const CountRangesText read_again = parse_count_ranges(std::string_view(written));
    FUZZ_CHECK(read_again.verdict == CountRangesVerdict::accepted, quoted(text), " written as ", quoted(written),
               " is refused");
    // The defaults already say accepted at item 0, so the ranges of the first reading are all that
    // is filled in.
    ExpectedRanges same;
    same.ranges.assign(read.ranges.ranges, read.ranges.ranges + read.ranges.size);
    check_reading(written, read_again, same);

    std::vector<std::uint64_t> counts{extra_count};
    for (std::size_t i = 0; i < read.ranges.size; ++i) {
        for (const std::uint64_t bound : {read.ranges.ranges[i].from, read.ranges.ranges[i].to}) {
            // Tries both sides of each bound: 100-200 gives 99, 100, 101, 199, 200 and 201, of
            // which 100, 101 and 199 are inside. Unsigned wrap-around at 0 or the largest value
            // just gives another count to compare.
            counts.insert(counts.end(), {bound - 1, bound, bound + 1});
        }
    }
    for (const std::uint64_t count : counts) {
        FUZZ_CHECK(read.ranges.contains(count) == plainly_contains(read.ranges, count), quoted(text),
                   " contains ", count, ": said ", read.ranges.contains(count));
    }
    return 0;
}
