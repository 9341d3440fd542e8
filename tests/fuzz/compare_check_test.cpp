// The compare target's check catches a compare routine that answers wrongly:
// each broken routine below is right apart from its one fault, and the check
// must report it with the count and the first difference, then pass a right
// routine again on the restored regions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/guarded_compare_blocks.h"

namespace {

int ignores_the_last_byte(const void *a, const void *b, std::uint64_t count)
{
    return count == 0 ? 0 : std::memcmp(a, b, count - 1);
}

int orders_as_signed_char(const void *a, const void *b, std::uint64_t count)
{
    const auto *x = static_cast<const signed char *>(a);
    const auto *y = static_cast<const signed char *>(b);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] - y[i];
    }
    return 0;
}

// The byte difference cut to its low bits: -1 reads as 255.
int loses_the_sign(const void *a, const void *b, std::uint64_t count)
{
    return static_cast<unsigned char>(std::memcmp(a, b, count));
}

int writes_into_the_second(const void *a, const void *b, std::uint64_t count)
{
    const int answer = std::memcmp(a, b, count);
    const_cast<unsigned char *>(static_cast<const unsigned char *>(b))[count] ^= 1;
    return answer;
}

int right(const void *a, const void *b, std::uint64_t count) { return std::memcmp(a, b, count); }

TEST(GuardedCompareBlocksCheck, CatchesEachWrongAnswer)
{
    GuardedCompareBlocks blocks(4096);
    const BlockPlacement first{5, false}, second{17, false};
    const struct {
        const char *name;
        CompareFunction routine;
        CompareAnswer answer;
        std::vector<PlantedByte> planted;
        const char *message_part;
    } cases[] = {
        {"ignores the last byte", ignores_the_last_byte, CompareAnswer::difference, {{99, 0x00}},
         "first difference at 99"},
        {"orders as signed char", orders_as_signed_char, CompareAnswer::order, {{40, 0x00}, {40, 0x00}},
         "first difference at 40"},
        {"loses the sign", loses_the_sign, CompareAnswer::order, {{3, 0xFF}}, "first difference at 3"},
        {"writes into the second block's region", writes_into_the_second, CompareAnswer::order, {},
         "wrote into a region"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A byte of the first block's that orders differently as signed and
        // unsigned char against 0x00 and 0xFF; 0x80 and up are negative.
        std::vector<PlantedByte> planted = each.planted;
        bool caught = false;
        for (const unsigned char value : {0x00, 0xFF, 0x7F, 0x80}) {
            for (PlantedByte &byte : planted) byte.value = value;
            try {
                blocks.compare_and_check(each.routine, each.name, each.answer, 100, first, second, planted);
            } catch (const FuzzFinding &finding) {
                caught = true;
                EXPECT_NE(std::string(finding.what()).find(each.message_part), std::string::npos) << finding.what();
                break;
            }
        }
        EXPECT_TRUE(caught) << "not caught";
        EXPECT_NO_THROW(blocks.compare_and_check(right, "memcmp", CompareAnswer::order, 100, first, second, planted));
    }
}

} // namespace
