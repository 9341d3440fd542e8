/*
 * Reads a comma-separated text of byte-count ranges into a fixed array, tests counts against such
 * a list, and writes a list, or the reason a text was refused, back as text. Both parse overloads
 * end in read_items, which takes the items from left to right and stops at the first fault through
 * refuse. The refusal formatter relies on what read_items left in the result: the item number, the
 * number's verdict and, for faults between bounds, the last stored ranges. Both formatters write
 * through a TextWriter on the caller's buffer, and nothing is kept between calls.
 */
#include "copylib/tuning/count_ranges.h"

namespace {

// Appends to a caller's buffer, cutting the text short where it ends, and
// counts the length the whole text needs.
class TextWriter {
public:
    TextWriter(char *text, std::size_t size) : text_(text), size_(size) {}
    ~TextWriter()
    {
        // The terminator goes in only here, so the text is not a C string while the writer lives.
        // A text that was cut short gets it in the buffer's last byte.
        if (size_ != 0) text_[length_ < size_ ? length_ : size_ - 1] = '\0';
    }
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    void put(char c)
    {
        // The last byte stays free for the terminator, and length_ grows even when nothing is
        // stored. With size 4, "32K-1M" leaves "32K" in the buffer and a length of 6. Size 0 fails
        // the test for each character, so text_ is not touched.
        if (length_ + 1 < size_) text_[length_] = c;
        ++length_;
    }
    void put(const char *text)
    {
        while (*text != '\0') put(*text++);
    }
    void put_decimal(std::uint64_t value)
    {
        // The largest 64-bit value, 18446744073709551615, has exactly 20 digits. They come out
        // lowest first and are written in reverse.
        char digits[20];
        std::size_t count = 0;
        // The body runs before the test so that 0 gives one digit.
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count != 0) put(digits[--count]);
    }
    // The shortest exact spelling: 1048576 is "1M", 1536 stays "1536".
    void put_count(std::uint64_t bytes)
    {
        static constexpr struct {
            int shift;
            char suffix;
        } units[] = {{30, 'G'}, {20, 'M'}, {10, 'K'}};
        // Largest unit first, or 1048576 would match K and come out as "1024K".
        for (const auto &unit : units) {
            const std::uint64_t factor = std::uint64_t{1} << unit.shift;
            // Zero is a multiple of every factor and would otherwise be written "0G".
            if (bytes != 0 && bytes % factor == 0) {
                put_decimal(bytes >> unit.shift);
                put(unit.suffix);
                return;
            }
        }
        put_decimal(bytes);
    }
    void put_range(const CountRange &range)
    {
        put_count(range.from);
        put('-');
        // An open range ends at its dash, which is also how read_items recognises one.
        if (range.to != unbounded_count) put_count(range.to);
        if (range.width != 0) {
            put(':');
            put_decimal(range.width);
        }
    }
    std::size_t length() const { return length_; }

private:
    char *text_;
    std::size_t size_;
    std::size_t length_ = 0;
};

// Leaves partial.ranges alone, so the ranges read before the fault stay there for the message.
void refuse(CountRangesText &partial, CountRangesVerdict verdict, std::size_t item,
            ByteCountVerdict number = ByteCountVerdict::accepted)
{
    partial.verdict = verdict;
    partial.item = item;
    partial.number = number;
}

// Returns text.size() when `c` does not occur; callers compare with that to detect a missing colon
// or dash.
std::size_t find(std::string_view text, char c, std::size_t from)
{
    while (from < text.size() && text[from] != c) ++from;
    return from;
}

// The width after an item's colon: 32 or 64, else 0.
std::uint32_t read_width(std::string_view text)
{
    if (text.size() != 2) return 0;
    if (text[0] == '3' && text[1] == '2') return 32;
    if (text[0] == '6' && text[1] == '4') return 64;
    return 0;
}

// Fills `result` in place (a returned copy of it could become a memcpy call).
void read_items(std::string_view text, RangeWidths widths, CountRangesText &result)
{
    if (text.empty()) return refuse(result, CountRangesVerdict::empty, 0);
    CountRanges &read = result.ranges;
    std::size_t start = 0;
    for (std::size_t item = 1;; ++item) {
        const std::size_t end = find(text, ',', start);
        std::string_view item_text = text_slice(text, start, end - start);
        if (item_text.empty()) return refuse(result, CountRangesVerdict::empty_item, item);
        std::uint32_t width = 0;
        // Where widths are refused, a colon stays in the item and reaches parse_byte_count as part
        // of a bound.
        if (widths == RangeWidths::accepted) {
            const std::size_t colon = find(item_text, ':', 0);
            if (colon != item_text.size()) {
                width = read_width(text_slice(item_text, colon + 1));
                if (width == 0) return refuse(result, CountRangesVerdict::bad_width, item);
                item_text = text_slice(item_text, 0, colon);
            }
        }
        // Tested before the dash and the bounds, so a further item after "16M-" is refused for its
        // position even if it is malformed there too.
        if (read.size != 0 && read.ranges[read.size - 1].to == unbounded_count)
            return refuse(result, CountRangesVerdict::after_open_range, item);
        const std::size_t dash = find(item_text, '-', 0);
        if (dash == item_text.size()) return refuse(result, CountRangesVerdict::no_dash, item);
        const ByteCount from = parse_byte_count(text_slice(item_text, 0, dash), ZeroBytes::accepted);
        if (from.verdict != ByteCountVerdict::accepted)
            return refuse(result, CountRangesVerdict::bad_from, item, from.verdict);
        const std::string_view to_text = text_slice(item_text, dash + 1);
        // An empty TO keeps this preset, which makes the range open.
        ByteCount to{ByteCountVerdict::accepted, unbounded_count};
        if (!to_text.empty()) to = parse_byte_count(to_text, ZeroBytes::accepted);
        if (to.verdict != ByteCountVerdict::accepted)
            return refuse(result, CountRangesVerdict::bad_to, item, to.verdict);
        // Must precede the store below, which would otherwise write past the array on a ninth
        // range.
        if (read.size == max_count_ranges) return refuse(result, CountRangesVerdict::too_many, item);
        const CountRange range{from.bytes, to.bytes, width};
        // Stored before the three checks that follow, because the refusal formatter prints the
        // faulty range from the array.
        read.ranges[read.size++] = range;
        if (range.from >= range.to) return refuse(result, CountRangesVerdict::reversed, item);
        if (read.size > 1) {
            const CountRange &before = read.ranges[read.size - 2];
            // The order of these two tests picks the verdict: "4K-8K,1K-2K" is unsorted, while
            // "1K-4K,2K-8K" and two ranges with the same FROM overlap. Ranges that only touch, as
            // in "1K-2K,2K-4K", pass, since TO is exclusive.
            if (range.from < before.from) return refuse(result, CountRangesVerdict::unsorted, item);
            if (range.from < before.to) return refuse(result, CountRangesVerdict::overlapping, item);
        }
        if (end == text.size()) return;
        // After a trailing comma, start equals text.size(), so the next pass finds an empty item
        // and refuses it.
        start = end + 1;
    }
}

} // namespace

bool CountRanges::contains(std::uint64_t count) const
{
    // One unsigned comparison covers both bounds: a count below `from` wraps to a huge value. For
    // 1K-4K the limit is 3072; 4095 gives 3071 and is inside, 4096 gives 3072 and is not, and 1023
    // wraps and fails. This needs from < to, which parsing enforces for accepted lists.
    for (std::size_t i = 0; i < size; ++i)
        if (count - ranges[i].from < ranges[i].to - ranges[i].from) return true;
    return false;
}

CountRangesText parse_count_ranges(std::string_view text, RangeWidths widths)
{
    // These starting values are the answer for an accepted text, since read_items sets a verdict
    // only when it refuses.
    CountRangesText result{CountRangesVerdict::accepted, ByteCountVerdict::accepted, 0, {}};
    read_items(text, widths, result);
    return result;
}

// `text` must be non-null and NUL-terminated, as the scan has no other end.
CountRangesText parse_count_ranges(const char *text, RangeWidths widths)
{
    // Counted here rather than with strlen: nothing outside this file runs.
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return parse_count_ranges(std::string_view(text, length), widths);
}

const char *count_ranges_verdict_phrase(CountRangesVerdict verdict)
{
    // Without a default label a compiler can warn when a new verdict has no phrase; the return
    // after the switch covers values outside the enumeration.
    switch (verdict) {
    case CountRangesVerdict::accepted: return "";
    case CountRangesVerdict::empty: return "is empty";
    case CountRangesVerdict::empty_item: return "has an empty item (a comma too many)";
    case CountRangesVerdict::no_dash: return "has an item without '-' between FROM and TO";
    case CountRangesVerdict::bad_from: return "has a FROM that is not a byte count";
    case CountRangesVerdict::bad_to: return "has a TO that is not a byte count";
    case CountRangesVerdict::reversed: return "has a range that holds no count (FROM must be below TO)";
    case CountRangesVerdict::unsorted: return "has ranges out of ascending order";
    case CountRangesVerdict::overlapping: return "has ranges that overlap";
    case CountRangesVerdict::after_open_range: return "has text after a range without TO (it must be the last)";
    case CountRangesVerdict::too_many: return "has more ranges than the library holds";
    case CountRangesVerdict::bad_width: return "has a width other than :32 or :64";
    }
    return "";
}

std::size_t format_count_ranges(const CountRanges &ranges, char *text, std::size_t size)
{
    TextWriter writer(text, size);
    if (ranges.size == 0) writer.put("none");
    for (std::size_t i = 0; i < ranges.size; ++i) {
        if (i != 0) writer.put(',');
        writer.put_range(ranges.ranges[i]);
    }
    // The length is taken before the writer's destructor adds the terminator, so it excludes the
    // NUL. A result of `size` or more means the text was cut.
    return writer.length();
}

// Expects a result as parse_count_ranges left it: the cases that index from read.size would reach
// before the array if the faulty range had not been stored. An accepted result gives an empty text
// and length 0.
std::size_t format_count_ranges_refusal(const CountRangesText &refused, char *text, std::size_t size)
{
    TextWriter writer(text, size);
    const CountRanges &read = refused.ranges;
    switch (refused.verdict) {
    case CountRangesVerdict::accepted: break;
    case CountRangesVerdict::empty: writer.put("is empty"); break;
    case CountRangesVerdict::empty_item:
    case CountRangesVerdict::no_dash:
    case CountRangesVerdict::after_open_range:
        writer.put("item ");
        writer.put_decimal(refused.item);
        writer.put(refused.verdict == CountRangesVerdict::empty_item ? " is empty (a comma too many)"
                   : refused.verdict == CountRangesVerdict::no_dash
                       ? " has no '-' between FROM and TO"
                       : " follows a range without TO (that one must be the last)");
        break;
    case CountRangesVerdict::bad_from:
    case CountRangesVerdict::bad_to:
        writer.put(refused.verdict == CountRangesVerdict::bad_from ? "FROM of item " : "TO of item ");
        writer.put_decimal(refused.item);
        writer.put(' ');
        writer.put(byte_count_verdict_phrase(refused.number));
        break;
    case CountRangesVerdict::reversed:
        writer.put("range ");
        writer.put_range(read.ranges[read.size - 1]);
        writer.put(" holds no count (FROM must be below TO)");
        break;
    case CountRangesVerdict::unsorted:
    case CountRangesVerdict::overlapping:
        writer.put(refused.verdict == CountRangesVerdict::unsorted ? "ranges out of ascending order: "
                                                                    : "ranges overlap: ");
        // These two verdicts arise only with at least two ranges stored, so size - 2 is a valid
        // index.
        writer.put_range(read.ranges[read.size - 2]);
        writer.put(" and ");
        writer.put_range(read.ranges[read.size - 1]);
        break;
    case CountRangesVerdict::bad_width:
        writer.put("item ");
        writer.put_decimal(refused.item);
        writer.put(" has a width other than :32 or :64");
        break;
    case CountRangesVerdict::too_many:
        writer.put("has more than ");
        writer.put_decimal(max_count_ranges);
        writer.put(" ranges");
        break;
    }
    return writer.length();
}
