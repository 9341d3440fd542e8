// Range lists read from text: what is accepted and as which ranges, what is
// refused and with which message, and the text written back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "copylib/tuning/count_ranges.h"
#include "copylib/tuning/count_ranges_text.h"

namespace {

// Range lists go through the parser and the formatter as table rows. An accepted row is parsed,
// compared range by range, written back and parsed once more, so reader and writer are held to the
// same spelling. A refused row must give its verdict and its exact message. The width table runs
// the same two paths with widths switched on, and two plain tests cover a short buffer and
// membership at the bounds. Each test parses its own text and shares no state, so the order of
// tests does not matter.
constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;
// The `to` of a range written without TO. The upper bound is exclusive, so `open - 1` is the
// largest count checked as inside such a range.
constexpr std::uint64_t open = unbounded_count;

struct AcceptedCase {
    const char *name;
    const char *text;
    // Expected ranges in list order, compared on `from` and `to` only; widths have their own table
    // further down.
    std::vector<CountRange> ranges;
    const char *written_back; // the shortest spelling
};

// A bound comes back with a suffix only when it is a whole number of that unit: 2048 returns as 2K
// and 4096 as 4K, while 4095 and 1536 (one and a half K) stay in bytes, and 0 stays a bare 0.
// Because TO is exclusive, 1K-2K ends at 2047, so 2K-3K may follow it without overlapping. Eight
// ranges is the most a list may hold; the refused table has the ninth.
const AcceptedCase accepted_cases[] = {
    {"OneClosedRange", "32K-1M", {{32 * KiB, MiB}}, "32K-1M"},
    {"ClosedThenOpen", "32K-1M,16M-", {{32 * KiB, MiB}, {16 * MiB, open}}, "32K-1M,16M-"},
    {"OpenOnly", "16M-", {{16 * MiB, open}}, "16M-"},
    {"FromZero", "0-129", {{0, 129}}, "0-129"},
    {"EverythingFromZero", "0-", {{0, open}}, "0-"},
    {"PlainBytes", "129-2048", {{129, 2 * KiB}}, "129-2K"},
    {"LowerCaseSuffixes", "1k-1m,1g-", {{KiB, MiB}, {GiB, open}}, "1K-1M,1G-"},
    {"Adjacent", "1K-2K,2K-3K", {{KiB, 2 * KiB}, {2 * KiB, 3 * KiB}}, "1K-2K,2K-3K"},
    {"NotAWholeUnit", "1536-1537", {{1536, 1537}}, "1536-1537"},
    {"OneCount", "4095-4096", {{4095, 4096}}, "4095-4K"},
    {"LargestTo", "1-18446744073709551614", {{1, 18446744073709551614ull}}, "1-18446744073709551614"},
    {"EightRanges", "1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-",
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, open}}, "1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-"},
};

class AcceptedRangesTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedRangesTest, ReadsTheRangesAndWritesThemBack)
{
    const CountRangesText parsed = parse_count_ranges(GetParam().text);
    // Fatal, because the ranges of a refused text say nothing; the phrase puts the verdict into
    // the failure in words.
    ASSERT_EQ(parsed.verdict, CountRangesVerdict::accepted) << count_ranges_verdict_phrase(parsed.verdict);
    // Must stop the test on a mismatch: the loop runs to the parsed size and indexes the expected
    // vector, so a longer parsed list would read past its end.
    ASSERT_EQ(parsed.ranges.size, GetParam().ranges.size());
    for (std::size_t i = 0; i < parsed.ranges.size; ++i) {
        EXPECT_EQ(parsed.ranges.ranges[i].from, GetParam().ranges[i].from) << "range " << i;
        EXPECT_EQ(parsed.ranges.ranges[i].to, GetParam().ranges[i].to) << "range " << i;
    }
    EXPECT_EQ(count_ranges_text(parsed.ranges), GetParam().written_back);
    // The text written back reads as the same ranges.
    const CountRangesText again = parse_count_ranges(count_ranges_text(parsed.ranges).c_str());
    EXPECT_EQ(count_ranges_text(again.ranges), GetParam().written_back);
}

// The row's name becomes part of the test's name, so it must be unique in its table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Texts, AcceptedRangesTest, testing::ValuesIn(accepted_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// `message` is the whole expected text, compared exactly; items in it are counted from 1.
struct RefusedCase {
    const char *name;
    const char *text;
    CountRangesVerdict verdict;
    const char *message;
};

// The rows pin which reason wins. In "32K-1M," the comma opens a second item, so item 2 is the
// empty one. In "16M- " the space makes TO non-empty, so the range is not taken as open.
// 1K-4K,1K-8K counts as overlapping, since the second start is not below the first; 4K-8K,1K-2K is
// unsorted, since there it is.
const RefusedCase refused_cases[] = {
    {"Empty", "", CountRangesVerdict::empty, "is empty"},
    {"TrailingComma", "32K-1M,", CountRangesVerdict::empty_item, "item 2 is empty (a comma too many)"},
    {"LeadingComma", ",32K-1M", CountRangesVerdict::empty_item, "item 1 is empty (a comma too many)"},
    {"TwoCommas", "1K-2K,,4K-8K", CountRangesVerdict::empty_item, "item 2 is empty (a comma too many)"},
    {"NoDash", "32K", CountRangesVerdict::no_dash, "item 1 has no '-' between FROM and TO"},
    {"NoDashInSecond", "1K-2K,4K", CountRangesVerdict::no_dash, "item 2 has no '-' between FROM and TO"},
    {"NoFrom", "-1M", CountRangesVerdict::bad_from, "FROM of item 1 is empty"},
    {"BadSuffixInFrom", "1Q-2M", CountRangesVerdict::bad_from, "FROM of item 1 has a suffix other than K, M or G"},
    {"SpaceInFrom", "1K-2K, 4K-8K", CountRangesVerdict::bad_from, "FROM of item 2 is not a byte count"},
    {"BadTo", "1K-2KiB", CountRangesVerdict::bad_to, "TO of item 1 has a suffix other than K, M or G"},
    {"TrailingSpace", "1K-2K ", CountRangesVerdict::bad_to, "TO of item 1 is not a byte count"},
    {"SecondDash", "1K-2K-3K", CountRangesVerdict::bad_to, "TO of item 1 is not a byte count"},
    {"HugeTo", "1K-99999999999999999999", CountRangesVerdict::bad_to, "TO of item 1 exceeds 2^64 - 1 bytes"},
    {"SpaceAfterOpenRange", "16M- ", CountRangesVerdict::bad_to, "TO of item 1 is not a byte count"},
    {"EmptyRange", "1K-1K", CountRangesVerdict::reversed, "range 1K-1K holds no count (FROM must be below TO)"},
    {"Reversed", "2K-1K", CountRangesVerdict::reversed, "range 2K-1K holds no count (FROM must be below TO)"},
    {"ToZero", "0-0", CountRangesVerdict::reversed, "range 0-0 holds no count (FROM must be below TO)"},
    {"Unsorted", "4K-8K,1K-2K", CountRangesVerdict::unsorted, "ranges out of ascending order: 4K-8K and 1K-2K"},
    {"Overlapping", "1K-4K,2K-8K", CountRangesVerdict::overlapping, "ranges overlap: 1K-4K and 2K-8K"},
    {"SameStart", "1K-4K,1K-8K", CountRangesVerdict::overlapping, "ranges overlap: 1K-4K and 1K-8K"},
    {"AfterOpenRange", "16M-,32M-64M", CountRangesVerdict::after_open_range,
     "item 2 follows a range without TO (that one must be the last)"},
    {"NineRanges", "1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-16,17-18", CountRangesVerdict::too_many,
     "has more than 8 ranges"},
};

class RefusedRangesTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRangesTest, SaysWhy)
{
    const CountRangesText parsed = parse_count_ranges(GetParam().text);
    EXPECT_EQ(parsed.verdict, GetParam().verdict);
    // A verdict used in the table must also have a phrase of its own, apart from the detailed
    // message.
    EXPECT_NE(std::string(count_ranges_verdict_phrase(parsed.verdict)), "");
    char message[256];
    const std::size_t length = format_count_ranges_refusal(parsed, message, sizeof message);
    EXPECT_EQ(std::string(message), GetParam().message);
    // The returned length leaves out the terminating null, as std::string's size does.
    EXPECT_EQ(length, std::string(GetParam().message).size());
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedRangesTest, testing::ValuesIn(refused_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct WidthCase {
    const char *name;
    const char *text;
    CountRangesVerdict verdict;
    // 0 stands for a range written without a width, as for the middle range of
    // 129-512:32,512-1K,1K-:64.
    std::vector<std::uint32_t> widths; // of the ranges, when accepted
    const char *written_back;         // when accepted; else the refusal's message
};

// A width follows TO, or the dash itself when the range is open, as in 4K-:32. A colon before the
// dash is reported as a bad width too, not as a bad FROM.
const WidthCase width_cases[] = {
    {"BothWidths", "129-512:32,512-3K:64", CountRangesVerdict::accepted, {32, 64}, "129-512:32,512-3K:64"},
    {"OwnWidthBetween", "129-512:32,512-1K,1K-:64", CountRangesVerdict::accepted, {32, 0, 64},
     "129-512:32,512-1K,1K-:64"},
    {"OpenRangeWithWidth", "4K-:32", CountRangesVerdict::accepted, {32}, "4K-:32"},
    {"OtherWidth", "129-512:16", CountRangesVerdict::bad_width, {}, "item 1 has a width other than :32 or :64"},
    {"NoWidthAfterColon", "129-512,512-1K:", CountRangesVerdict::bad_width, {},
     "item 2 has a width other than :32 or :64"},
    {"WidthWithSuffix", "129-512:32K", CountRangesVerdict::bad_width, {}, "item 1 has a width other than :32 or :64"},
    {"TwoColons", "129-512:32:64", CountRangesVerdict::bad_width, {}, "item 1 has a width other than :32 or :64"},
    {"WidthBeforeDash", "129:32-512", CountRangesVerdict::bad_width, {}, "item 1 has a width other than :32 or :64"},
};

class RangeWidthsTest : public testing::TestWithParam<WidthCase> {};

// Widths are read only where the list takes them; elsewhere the colon is
// part of TO, which then is no byte count, as before.
TEST_P(RangeWidthsTest, ReadWhereAcceptedAndWrittenBack)
{
    const WidthCase &row = GetParam();
    const CountRangesText parsed = parse_count_ranges(row.text, RangeWidths::accepted);
    ASSERT_EQ(parsed.verdict, row.verdict) << count_ranges_verdict_phrase(parsed.verdict);
    if (row.verdict == CountRangesVerdict::accepted) {
        // Fatal for the same reason as above: the loop indexes the parsed ranges by the expected
        // size.
        ASSERT_EQ(parsed.ranges.size, row.widths.size());
        for (std::size_t i = 0; i < row.widths.size(); ++i) EXPECT_EQ(parsed.ranges.ranges[i].width, row.widths[i]);
        EXPECT_EQ(count_ranges_text(parsed.ranges), row.written_back);
        // The same text without the widths argument must fail at TO. This holds only while every
        // accepted row has a colon in it; a row without one would be accepted here and break the
        // check.
        EXPECT_EQ(parse_count_ranges(row.text).verdict, CountRangesVerdict::bad_to);
    } else {
        char message[256];
        format_count_ranges_refusal(parsed, message, sizeof message);
        EXPECT_STREQ(message, row.written_back);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, RangeWidthsTest, testing::ValuesIn(width_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CountRangesFormat, CutsTheTextAtTheBufferAndReportsTheWholeLength)
{
    const CountRangesText parsed = parse_count_ranges("32K-1M,16M-");
    // Eight bytes hold seven characters and the null, so the text stops after "32K-1M," while the
    // returned length is still that of the full "32K-1M,16M-": 6 + 1 + 4 = 11.
    char text[8];
    EXPECT_EQ(format_count_ranges(parsed.ranges, text, sizeof text), 11u);
    EXPECT_STREQ(text, "32K-1M,");
    // With no buffer and size 0 the call only measures, which lets a caller size its buffer first.
    EXPECT_EQ(format_count_ranges(parsed.ranges, nullptr, 0), 11u);
    EXPECT_EQ(count_ranges_text(CountRanges{}), "none");
}

struct ContainsCase {
    std::uint64_t count;
    bool inside;
};

TEST(CountRangesContains, HoldsFromUpToButNotIncludingTo)
{
    const CountRangesText parsed = parse_count_ranges("0-1,129-2K,16M-");
    ASSERT_EQ(parsed.verdict, CountRangesVerdict::accepted);
    // The counts sit on both sides of the bounds: 129 and 2047 are inside 129-2K, 128 and 2048 are
    // not. 0-1 holds the single count 0.
    const ContainsCase cases[] = {{0, true},         {1, false},           {128, false},
                                  {129, true},       {2047, true},         {2048, false},
                                  {16 * MiB - 1, false}, {16 * MiB, true}, {open - 1, true}};
    for (const ContainsCase &check : cases) EXPECT_EQ(parsed.ranges.contains(check.count), check.inside) << check.count;
}

} // namespace
