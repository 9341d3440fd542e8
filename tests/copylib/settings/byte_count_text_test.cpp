// The shared byte-count spelling where it goes beyond the threshold's own
// tests (tests/copylib/processor/threshold_environment_test.cpp): a count read
// from the middle of a longer text, and 0 where a caller allows it.
#include <gtest/gtest.h>

#include <string_view>

#include "copylib/settings/byte_count_text.h"

namespace {

TEST(ByteCountTextTest, ReadsOnlyTheSliceItIsGiven)
{
    // A range list's bound: what follows the slice must not be read.
    const std::string_view list = "16M-32M,1G-";
    const ByteCount from = parse_byte_count(list.substr(0, 3));
    EXPECT_EQ(from.verdict, ByteCountVerdict::accepted);
    EXPECT_EQ(from.bytes, 16u << 20);
    const ByteCount to = parse_byte_count(list.substr(4, 3));
    EXPECT_EQ(to.bytes, 32u << 20);
    EXPECT_EQ(parse_byte_count(list.substr(0, 4)).verdict, ByteCountVerdict::not_a_number);
    EXPECT_EQ(parse_byte_count(list.substr(3, 0)).verdict, ByteCountVerdict::empty);
}

TEST(ByteCountTextTest, ZeroIsRefusedUnlessTheCallerTakesIt)
{
    for (const char *text : {"0", "0K", "000g"}) {
        EXPECT_EQ(parse_byte_count(text).verdict, ByteCountVerdict::zero) << text;
        const ByteCount taken = parse_byte_count(text, ZeroBytes::accepted);
        EXPECT_EQ(taken.verdict, ByteCountVerdict::accepted) << text;
        EXPECT_EQ(taken.bytes, 0u) << text;
    }
    // A malformed zero is malformed first.
    EXPECT_EQ(parse_byte_count("0x", ZeroBytes::accepted).verdict, ByteCountVerdict::unknown_suffix);
}

TEST(ByteCountTextTest, EveryRefusalHasAPhrase)
{
    for (const ByteCountVerdict verdict :
         {ByteCountVerdict::empty, ByteCountVerdict::not_a_number, ByteCountVerdict::unknown_suffix,
          ByteCountVerdict::overflow, ByteCountVerdict::zero}) {
        EXPECT_NE(std::string_view(byte_count_verdict_phrase(verdict)), "");
    }
    EXPECT_EQ(std::string_view(byte_count_verdict_phrase(ByteCountVerdict::accepted)), "");
}

} // namespace
