/*
 * Checks how text becomes numbers and how a command line becomes benchmark arguments, each with a
 * table of cases. The first table fixes what parse_decimal returns for odd, partial and overlong
 * text. The second passes argument lists through a helper that builds an argv like the one main
 * receives, then compares the result of read_arguments, where an empty optional stands for a usage
 * error. Its rows show the same wrapped values, so a change to the parsing shows up in both
 * tables.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/benchmark_main.h"
#include "driver/parse_decimal.h"

namespace {

struct DecimalCase {
    const char *text;
    std::int32_t value;
};

class ParseDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimal, ReadsTheWrappedValue)
{
    EXPECT_EQ(parse_decimal(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Leading white space and one sign are accepted, reading stops at the first other character, and
// no digits give 0. Values wrap modulo 2^32: 4294967312 - 4294967296 = 16, and 4294967295 reads as
// -1, so its negative reads as 1. The last row exceeds 64 bits as well and still keeps its low 32
// bits.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDecimal,
                         testing::Values(DecimalCase{"16384", 16384}, DecimalCase{"", 0}, DecimalCase{"abc", 0},
                                         DecimalCase{"-", 0}, DecimalCase{"+", 0}, DecimalCase{"-0", 0},
                                         DecimalCase{"-17", -17}, DecimalCase{"+64", 64},
                                         DecimalCase{" +64kB", 64}, DecimalCase{" \t\n\v\f\r42", 42},
                                         DecimalCase{"0x40", 0}, DecimalCase{"12.5", 12},
                                         DecimalCase{"- 5", 0}, DecimalCase{"+-5", 0}, DecimalCase{"1 2", 1},
                                         DecimalCase{"2147483647", 2147483647},
                                         DecimalCase{"2147483648", INT32_MIN},
                                         DecimalCase{"-2147483648", INT32_MIN},
                                         DecimalCase{"4294967295", -1}, DecimalCase{"4294967296", 0},
                                         DecimalCase{"4294967312", 16}, DecimalCase{"-4294967295", 1},
                                         DecimalCase{"000000000000000000007", 7},
                                         DecimalCase{"99999999999999999999", 1661992959}));

// What the program makes of its command line: the value or a usage error.
struct ArgumentCase {
    std::vector<std::string> arguments; // after the program's name
    std::optional<BenchmarkArguments> expected;
};

// Taking the strings by value gives writable storage that lives until the call returns. The
// closing null pointer is not counted: no arguments give argc 1.
std::optional<BenchmarkArguments> read(std::vector<std::string> arguments)
{
    std::vector<char *> argv{const_cast<char *>("test")};
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return read_arguments(static_cast<int>(argv.size() - 1), argv.data());
}

class ReadArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ReadArguments, AcceptsOrRefuses)
{
    const std::optional<BenchmarkArguments> actual = read(GetParam().arguments);
    const std::optional<BenchmarkArguments> &expected = GetParam().expected;
    // Stops here on a mismatch, since reading the fields of an empty optional is undefined.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_EQ(actual->count, expected->count);
        EXPECT_EQ(actual->offset, expected->offset);
    }
}

using Args = BenchmarkArguments;
constexpr std::nullopt_t usage = std::nullopt;

// The count must be positive after wrapping: 2147483648 turns negative and is refused, 4294967312
// becomes 16 and passes. The offset must lie in 0 to 64. Unreadable text is 0, which is refused as
// a count but valid as an offset. Arguments after the second are ignored.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ReadArguments,
    testing::Values(ArgumentCase{{}, Args{16384, 0}}, ArgumentCase{{"1"}, Args{1, 0}},
                    ArgumentCase{{"2147483647", "64"}, Args{2147483647, 64}},
                    ArgumentCase{{"0"}, usage}, ArgumentCase{{"-5"}, usage}, ArgumentCase{{"abc"}, usage},
                    ArgumentCase{{""}, usage}, ArgumentCase{{"0x40"}, usage},
                    ArgumentCase{{"4294967312"}, Args{16, 0}}, ArgumentCase{{"2147483648"}, usage},
                    ArgumentCase{{"-4294967295"}, Args{1, 0}}, ArgumentCase{{" +64kB", "0x40"}, Args{64, 0}},
                    ArgumentCase{{"100", "64"}, Args{100, 64}}, ArgumentCase{{"100", "65"}, usage},
                    ArgumentCase{{"100", "-1"}, usage}, ArgumentCase{{"100", "abc"}, Args{100, 0}},
                    ArgumentCase{{"100", "4294967297"}, Args{100, 1}},
                    ArgumentCase{{"100", "3", "junk", "0"}, Args{100, 3}},
                    ArgumentCase{{"0", "3", "1000"}, usage}));

} // namespace
