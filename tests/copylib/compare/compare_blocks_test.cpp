// fast_compare's and fast_differ's routines against a byte loop: every count
// around every path boundary of every width, the first difference at every
// place that matters (the first, last and middle byte, each side of every
// vector boundary, every byte of short blocks), in both directions and with
// a later difference of the opposite sign, and each block at either edge of
// its own guarded region: a read one byte before or after a block faults.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "tests/copylib/compare/compare_routine_table.h"
#include "tests/support/guarded_region.h"

namespace {

// What the routine must agree with: the sign of the first differing bytes
// as unsigned char.
int reference_sign(const unsigned char *a, const unsigned char *b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

int sign(int value) { return (value > 0) - (value < 0); }

enum class Answer { order, difference };

testing::AssertionResult agrees(CompareFunction routine, Answer answer, const unsigned char *a, const unsigned char *b,
                                std::size_t count)
{
    const int expected = reference_sign(a, b, count);
    const int result = routine(a, b, count);
    const bool right = answer == Answer::order ? sign(result) == expected : (result != 0) == (expected != 0);
    if (right) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "returned " << result << " where the bytes give " << expected;
}

// Where the first difference goes in a block of `count` bytes.
std::vector<std::size_t> difference_positions(std::size_t count)
{
    std::set<std::size_t> positions;
    if (count <= 130) {
        for (std::size_t i = 0; i < count; ++i) positions.insert(i);
    } else {
        for (std::size_t i : {std::size_t{0}, std::size_t{1}, count / 2, count - 2, count - 1}) positions.insert(i);
        for (std::size_t boundary = 16; boundary < count; boundary += 16) {
            positions.insert(boundary - 1);
            positions.insert(boundary);
        }
        for (std::size_t back : {16, 17, 32, 33, 64, 65, 128, 129, 256, 257}) {
            if (back <= count) positions.insert(count - back);
        }
    }
    return {positions.begin(), positions.end()};
}

std::vector<std::size_t> counts()
{
    return boundary_counts({130, 255, 256, 257, 300, 511, 512, 513, 1000, 1023, 1024, 1025, 2047, 2048, 2049, 3000,
                            4095, 4096, 4097, 5555});
}

constexpr std::size_t region_size = 3 * 4096;

// Each block at the start or the end of its region, `gap` bytes in.
struct Placement {
    bool a_at_end;
    std::size_t a_gap;
    bool b_at_end;
    std::size_t b_gap;
};

constexpr Placement placements[] = {
    {false, 0, true, 0}, {true, 0, false, 0}, {true, 0, true, 0}, {false, 0, false, 0}, {false, 3, true, 17},
    {true, 1, false, 63},
};

unsigned char *place(const GuardedRegion &region, bool at_end, std::size_t gap, std::size_t count)
{
    return at_end ? region.end() - gap - count : region.begin() + gap;
}

// Every count, placement and first difference; stops at the first wrong
// answer.
void sweep(CompareFunction routine, Answer answer)
{
    GuardedRegion first(region_size), second(region_size);
    std::vector<unsigned char> pattern(region_size);
    fill_pattern(pattern, 5);
    for (const std::size_t count : counts()) {
        for (const Placement &placement : placements) {
            unsigned char *a = place(first, placement.a_at_end, placement.a_gap, count);
            unsigned char *b = place(second, placement.b_at_end, placement.b_gap, count);
            if (count != 0) {
                std::memcpy(a, pattern.data(), count);
                std::memcpy(b, pattern.data(), count);
            }
            SCOPED_TRACE(testing::Message() << "count " << count << ", gaps " << placement.a_gap << (placement.a_at_end ? " from the end" : "") << " and " << placement.b_gap << (placement.b_at_end ? " from the end" : ""));
            ASSERT_TRUE(agrees(routine, answer, a, b, count)) << " (equal blocks)";
            for (const std::size_t position : difference_positions(count)) {
                // 0x80 against 0x7F: a signed-char compare gets the order
                // wrong. A later difference of the opposite order must not
                // decide.
                const unsigned char saved = a[position], saved_last = a[count - 1];
                for (const bool a_above : {true, false}) {
                    a[position] = a_above ? 0x80 : 0x7F;
                    b[position] = a_above ? 0x7F : 0x80;
                    ASSERT_TRUE(agrees(routine, answer, a, b, count)) << " (difference at " << position << ")";
                    if (position + 1 < count) {
                        a[count - 1] = a_above ? 0x00 : 0xFF;
                        ASSERT_TRUE(agrees(routine, answer, a, b, count))
                            << " (difference at " << position << " and at the last byte)";
                        a[count - 1] = saved_last;
                    }
                }
                a[position] = b[position] = saved;
            }
        }
    }
}

class CompareOrder : public EachRoutine<CompareFunction> {};
class CompareDifference : public EachRoutine<CompareFunction> {};

TEST_P(CompareOrder, EveryCountPlacementAndFirstDifference)
{
    sweep(GetParam().routine, Answer::order);
}

TEST_P(CompareDifference, EveryCountPlacementAndFirstDifference)
{
    sweep(GetParam().routine, Answer::difference);
}

// The same block, and blocks that overlap at distances around the widths:
// nothing assumes the two are apart.
void same_and_overlapping(CompareFunction routine, Answer answer)
{
    GuardedRegion region(region_size);
    fill_pattern({region.begin(), region.size()}, 11);
    for (const std::size_t count : counts()) {
        if (count + 200 > region.size()) continue;
        const unsigned char *a = region.end() - count - 200;
        EXPECT_EQ(routine(a, a, count), 0) << "count " << count;
        for (const std::size_t distance : {1, 15, 16, 17, 63, 64, 65, 200}) {
            ASSERT_TRUE(agrees(routine, answer, a, a + distance, count)) << "count " << count << ", distance " << distance;
            ASSERT_TRUE(agrees(routine, answer, a + distance, a, count)) << "count " << count << ", distance " << distance;
        }
    }
}

TEST_P(CompareOrder, SameAndOverlappingBlocks)
{
    same_and_overlapping(GetParam().routine, Answer::order);
}

TEST_P(CompareDifference, SameAndOverlappingBlocks)
{
    same_and_overlapping(GetParam().routine, Answer::difference);
}

// A count of 0 reads nothing: the addresses may point into a guard page.
TEST_P(CompareOrder, ZeroCountReadsNothing)
{
    GuardedRegion region(4096);
    EXPECT_EQ(GetParam().routine(region.end(), region.begin() - 1, 0), 0);
}

TEST_P(CompareDifference, ZeroCountReadsNothing)
{
    GuardedRegion region(4096);
    EXPECT_EQ(GetParam().routine(region.end(), region.begin() - 1, 0), 0);
}

// Every byte pair at one place, in a short and a long block: the answer
// follows the unsigned order, and a difference answer that merely truncates
// a wide mask to int cannot read as 0.
TEST_P(CompareOrder, EveryBytePairOrdersAsUnsigned)
{
    std::vector<unsigned char> a(300, 0x41), b(300, 0x41);
    for (const std::size_t count : {std::size_t{5}, std::size_t{40}, std::size_t{300}}) {
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 256; y += 15) {
                a[count - 1] = static_cast<unsigned char>(x);
                b[count - 1] = static_cast<unsigned char>(y);
                ASSERT_EQ(sign(GetParam().routine(a.data(), b.data(), count)), sign(x - y))
                    << "count " << count << ", bytes " << x << " and " << y;
            }
        }
        a[count - 1] = b[count - 1] = 0x41;
    }
}

TEST_P(CompareDifference, DifferencesInTheHighBytesOfAVectorCount)
{
    std::vector<unsigned char> a(300, 0), b(300, 0);
    for (const std::size_t count : {std::size_t{64}, std::size_t{100}, std::size_t{300}}) {
        for (std::size_t position = 32; position < count; position += 7) {
            b[position] = 1;
            EXPECT_NE(GetParam().routine(a.data(), b.data(), count), 0) << "count " << count << ", at " << position;
            b[position] = 0;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllRoutines, CompareOrder, testing::ValuesIn(order_routines),
                         routine_row_name<CompareFunction>);
INSTANTIATE_TEST_SUITE_P(AllRoutines, CompareDifference, testing::ValuesIn(difference_routines),
                         routine_row_name<CompareFunction>);

} // namespace
