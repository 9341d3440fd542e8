// The compare family's parts: reading the value:probability format, drawing
// calls (sizes from the file, 40% equal, the first difference inside the
// block), and laying a window of calls over a pool with each pair prepared
// so that its first difference is where the call says.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bench/compare/compare_calls.h"
#include "bench/compare/compare_distribution.h"
#include "bench/compare/compare_places.h"
#include "bench/compare/system_compare.h"

namespace {

// Size 21 occurs twice, so its shares are added, 0.5 + 0.25 = 0.75, and the sizes come out
// ascending although the text begins with 21. The first line ends in CRLF, so the carriage return
// must not spoil its last pair. The two lines after it would be readable by themselves and must
// leave no trace.
TEST(CompareDistribution, ReadsTheFirstLineNormalisedAndIgnoresTheOthers)
{
    const CompareDistributionReading reading =
        parse_compare_distribution("21:0.5,3:0.25,21:0.25\r\n0:0.9,1:0.1\n1:0.5,64:0.5\n", "memcmp-x");
    ASSERT_TRUE(reading.ok()) << reading.fault;
    EXPECT_EQ(reading.distribution.name, "memcmp-x");
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_EQ(reading.distribution.sizes.size(), 2u);
    EXPECT_EQ(reading.distribution.sizes[0].size, 3u);
    EXPECT_DOUBLE_EQ(reading.distribution.sizes[0].probability, 0.25);
    EXPECT_EQ(reading.distribution.sizes[1].size, 21u);
    EXPECT_DOUBLE_EQ(reading.distribution.sizes[1].probability, 0.75);
}

// What the preload library records for compares: the copy family's format.
TEST(CompareDistribution, ReadsARecordingInTheCopyFormat)
{
    // Without colons the position is the size: the 0.25 stands at position 1 and the 0.75 at
    // position 3. Sizes with a share of zero get no entry, which leaves two. The same function
    // reads both formats and has only the text to tell them apart.
    const CompareDistributionReading reading = parse_compare_distribution("0,0.25,0,0.75\n", "recorded");
    ASSERT_TRUE(reading.ok()) << reading.fault;
    ASSERT_EQ(reading.distribution.sizes.size(), 2u);
    EXPECT_EQ(reading.distribution.sizes[0].size, 1u);
    EXPECT_DOUBLE_EQ(reading.distribution.sizes[1].probability, 0.75);
    EXPECT_FALSE(parse_compare_distribution("0,x\n", "bad").ok());
}

// Each case gives a fragment that must occur somewhere in the fault, so a row can name just the
// pair where the rest of the message does not matter. Pairs are counted from 1.
TEST(CompareDistribution, RefusesWhatIsNotPairsOfASizeAndAProbability)
{
    // Some rows are well formed in part. "\n1:1" has an empty first line, and the reader must not
    // go on to the second. "0:0,5:0" has two valid pairs, but a sum of 0 cannot be scaled to 1.
    // 67108865 is one more than the largest size accepted, 64 MiB.
    const struct {
        const char *text;
        const char *fault;
    } cases[] = {
        {"", "pair 1 of the first line is not SIZE:PROBABILITY"},
        {"1:0.5,2", "pair 2 of the first line is not SIZE:PROBABILITY: \"2\""},
        {"\n1:1", "pair 1"},
        {"1:0.5,-2:0.5", "pair 2"},
        {"1:-0.5", "pair 1"},
        {"1:nan", "pair 1"},
        {"1:0.5,x:0.5", "pair 2"},
        {"1:0.5 ,2:0.5", "pair 1"},
        {"0:0,5:0", "sum to 0"},
        {"67108865:1", "size 67108865 is above 67108864"},
    };
    for (const auto &each : cases) {
        const CompareDistributionReading reading = parse_compare_distribution(each.text, "bad");
        EXPECT_FALSE(reading.ok()) << each.text;
        EXPECT_NE(reading.fault.find(each.fault), std::string::npos) << each.text << ": " << reading.fault;
    }
}

// Two families with seven parts each make 14 files. A distribution read from a file is named after
// it, without the directory and the ".csv".
TEST(CompareDistribution, ReadsEveryShippedFile)
{
    for (const char *family : {"memcmp", "bcmp"}) {
        for (const char *part : {"0", "1", "2", "3", "4", "5", "fleet"}) {
            const std::string path = std::string(SHIPPED_COMPARE_DISTRIBUTIONS) + "/" + family + "-" + part + ".csv";
            const CompareDistributionReading reading = read_compare_distribution(path);
            EXPECT_TRUE(reading.ok()) << reading.fault;
            EXPECT_EQ(reading.distribution.name, std::string(family) + "-" + part);
        }
    }
    // A file that cannot be opened is reported through the fault, like a malformed one.
    EXPECT_NE(read_compare_distribution("/nonexistent/x.csv").fault.find("cannot be opened"), std::string::npos);
}

// The sizes cover an empty block, one far shorter than 64 bytes and one that spans several times
// 64. Tests below depend on 300 being the largest.
CompareDistribution three_sizes()
{
    return parse_compare_distribution("0:0.2,5:0.3,300:0.5", "three").distribution;
}

// About 16000 of the 20000 calls are not empty, so an equal share near 0.4 has a standard
// deviation of about 0.004. The tolerance of 0.02 is some five times that, and the fixed seed
// makes the outcome repeatable.
TEST(CompareCalls, SizesComeFromTheFileDifferencesLieInsideAndFortyPercentAreEqual)
{
    const std::vector<CompareCall> calls = draw_compare_sequence(three_sizes(), 20000, 7);
    ASSERT_EQ(calls.size(), 20000u);
    std::size_t equal_nonempty = 0, nonempty = 0;
    for (const CompareCall &call : calls) {
        ASSERT_TRUE(call.size == 0 || call.size == 5 || call.size == 300) << call.size;
        // A difference equal to the size means that the blocks are equal; a smaller one is the
        // index of the first differing byte.
        ASSERT_LE(call.difference, call.size);
        ASSERT_LE(call.first_offset, 63);
        ASSERT_LE(call.second_offset, 63);
        // The room is a multiple of 64 that holds the block even at the larger of its two offsets,
        // so calls laid one room after another do not run into each other.
        ASSERT_EQ(call.room % 64, 0u);
        ASSERT_GE(call.room, call.size + std::max(call.first_offset, call.second_offset));
        // An empty block has no byte that could differ, so it must count as equal. Such calls stay
        // out of the share: with a fifth of the calls empty they would raise it from 0.4 to about
        // 0.2 + 0.8 * 0.4 = 0.52.
        if (call.size == 0) {
            ASSERT_TRUE(call.equal());
        } else {
            ++nonempty;
            equal_nonempty += call.equal();
        }
    }
    const double share = static_cast<double>(equal_nonempty) / static_cast<double>(nonempty);
    EXPECT_NEAR(share, equal_share, 0.02);
}

TEST(CompareCalls, TheSameSeedGivesTheSameCallsAndAnotherOtherOnes)
{
    const auto first = draw_compare_sequence(three_sizes(), 1000, 11);
    const auto again = draw_compare_sequence(three_sizes(), 1000, 11);
    const auto other = draw_compare_sequence(three_sizes(), 1000, 12);
    // Walks by the length of x and indexes y with it, so both sequences must be equally long, as
    // the 1000 calls of each are here.
    auto same = [](const std::vector<CompareCall> &x, const std::vector<CompareCall> &y) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i].size != y[i].size || x[i].difference != y[i].difference || x[i].first_offset != y[i].first_offset)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(same(first, again));
    EXPECT_FALSE(same(first, other));
    // The largest size at the largest offset needs 300 + 63 = 363 bytes, and the next multiple of
    // 64 is 384.
    EXPECT_EQ(largest_compare_room(three_sizes()), 384u);
}

// For a block of no bytes the last place is 0, so size - 1 must not wrap around. The two buffers
// start out different in every byte, which means prepare_pair has to make 99 bytes equal as well
// as leave byte 37 different.
TEST(ComparePlaces, FixedCasesPutTheDifferenceWhereTheyAreNamed)
{
    EXPECT_EQ(difference_at(DifferencePlace::equal, 100), 100u);
    EXPECT_EQ(difference_at(DifferencePlace::first, 100), 0u);
    EXPECT_EQ(difference_at(DifferencePlace::middle, 100), 50u);
    EXPECT_EQ(difference_at(DifferencePlace::last, 100), 99u);
    EXPECT_EQ(difference_at(DifferencePlace::last, 0), 0u);
    std::vector<unsigned char> first(100, 9), second(100, 0);
    prepare_pair(first.data(), second.data(), 100, 37);
    for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(second[i] != first[i], i == 37) << i;
}

// A wrong compare function that calls any two blocks equal.
int never_differs(const void *, const void *, std::uint64_t) { return 0; }

// The flag is true where the sign of the answer counts, as for memcmp, and false where only zero
// or non-zero does. Byte 10 is first the larger in the second block and later the smaller, so
// memcmp is checked with both signs.
TEST(ComparePlaces, TheCheckCatchesAWrongAnswer)
{
    std::vector<unsigned char> first(64, 1), second(64, 1);
    second[10] = 2;
    EXPECT_TRUE(answers_rightly(system_memcmp, true, first.data(), second.data(), 64));
    EXPECT_TRUE(answers_rightly(system_bcmp, false, first.data(), second.data(), 64));
    EXPECT_FALSE(answers_rightly(never_differs, false, first.data(), second.data(), 64));
    // bcmp's non-zero carries no order.
    second[10] = 0;
    EXPECT_TRUE(answers_rightly(system_memcmp, true, first.data(), second.data(), 64));
}

// Windows fill the budget one call after another, the first call of a window
// even when it alone is larger; each pair's first difference is its call's.
TEST(ComparePlaces, WindowsStayInTheBudgetAndEveryPairDiffersWhereItsCallSays)
{
    const std::vector<CompareCall> calls = draw_compare_sequence(three_sizes(), 500, 3);
    const std::uint64_t budget = 4096, capacity = 8192;
    std::vector<unsigned char> first(capacity), second(capacity);
    for (std::size_t i = 0; i < capacity; ++i) first[i] = static_cast<unsigned char>(1 + i % 251);
    // All windows share this pool. A byte changed for one window's difference must be made equal
    // again when a later window covers it, or that pair would differ too early.
    const ComparePool pool{first.data(), second.data(), budget, capacity};
    std::uint64_t next = 0, placed_calls = 0;
    std::vector<PlacedCompare> placed;
    std::set<std::uint64_t> starts;
    // Goes around the sequence twice, so that windows also run past its end and continue with call
    // 0.
    while (placed_calls < 2 * calls.size()) {
        const std::uint64_t start = next;
        starts.insert(start);
        place_window(calls, next, pool, false, placed);
        // An empty window would add nothing to placed_calls, and the loop would not end.
        ASSERT_FALSE(placed.empty());
        std::uint64_t room = 0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const CompareCall &call = calls[(start + i) % calls.size()];
            ASSERT_EQ(placed[i].size, call.size);
            room += call.room;
            // Starts at the size, the value an equal pair carries as its difference, so pairs
            // without a differing byte need no separate check.
            std::uint32_t found = call.size;
            for (std::uint32_t b = 0; b < call.size; ++b) {
                if (placed[i].first[b] != placed[i].second[b]) {
                    found = b;
                    break;
                }
            }
            ASSERT_EQ(found, call.difference) << "call " << (start + i) % calls.size();
        }
        ASSERT_TRUE(room <= budget || placed.size() == 1) << room;
        // place_window moves next past the calls it placed, modulo the length of the sequence, so
        // the following window begins where this one stopped.
        ASSERT_EQ(next, (start + placed.size()) % calls.size());
        placed_calls += placed.size();
    }
    EXPECT_GT(starts.size(), 2u);
}

} // namespace
