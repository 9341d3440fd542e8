// The calls a distribution benchmark replays: the same for the same seed,
// sizes in the distribution's proportions, offsets spread over 0 to 63, and
// the room each call claims in a pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/workloads/copy_sequence.h"

namespace {

SizeDistribution distribution_of(std::vector<double> probabilities)
{
    // Going through the parser as text normalises the list, so {1, 1, 0, 0} comes back as halves
    // and zeros. std::to_string writes six decimals, so finer probabilities are rounded. The list
    // must hold at least one value, or pop_back would run on an empty string.
    return parse_size_distribution([&] {
        std::string text;
        for (const double probability : probabilities) text += std::to_string(probability) + ",";
        // The parser would read a trailing comma as one more, empty entry and refuse the text.
        text.pop_back();
        return text;
    }(), "test").distribution;
}

bool same_calls(const std::vector<CopyCall> &left, const std::vector<CopyCall> &right)
{
    // Given both ends, std::equal also compares the lengths, so a shorter sequence is unequal and
    // is not read past its end.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](const CopyCall &a, const CopyCall &b) {
        return a.size == b.size && a.room == b.room && a.destination_offset == b.destination_offset &&
               a.source_offset == b.source_offset;
    });
}

TEST(CopySequenceTest, IsTheSameForTheSameSeedAndDiffersForAnother)
{
    const SizeDistribution distribution = distribution_of({0.1, 0.2, 0.3, 0.4});
    const std::vector<CopyCall> first = draw_copy_sequence(distribution, copy_sequence_length, 7);
    EXPECT_EQ(first.size(), copy_sequence_length);
    EXPECT_TRUE(same_calls(first, draw_copy_sequence(distribution, copy_sequence_length, 7)));
    EXPECT_FALSE(same_calls(first, draw_copy_sequence(distribution, copy_sequence_length, 8)));
}

TEST(CopySequenceTest, IsLongEnoughThatNoPredictorLearnsIt)
{
    EXPECT_GE(copy_sequence_length, 65536u);
}

// Pearson's chi-square over the sizes of non-zero probability, against the
// 99.9th percentile of its distribution: a correct draw fails one seed in a
// thousand, and the seed is fixed.
TEST(CopySequenceTest, DrawsSizesInTheDistributionsProportions)
{
    // Sizes without probability stand at the start, between others and at the end, so a draw that
    // slips to a neighbouring size is caught.
    const SizeDistribution distribution = distribution_of({0.0, 0.5, 0.0, 0.2, 0.1, 0.1, 0.05, 0.05, 0.0, 0.0});
    const std::uint64_t draws = 1 << 20;
    const std::vector<CopyCall> calls = draw_copy_sequence(distribution, draws, copy_sequence_seed);
    std::vector<double> counts(distribution.probabilities.size());
    for (const CopyCall &call : calls) {
        // Checked first because the size is the index into counts.
        ASSERT_LT(call.size, counts.size());
        counts[call.size] += 1;
    }
    double chi_square = 0;
    int classes = 0;
    for (std::size_t size = 0; size < counts.size(); ++size) {
        // With 2^20 draws even the rarest size, at 0.05, is expected about 52,429 times.
        const double expected = distribution.probabilities[size] * draws;
        // Such a size must never occur at all, and its term below would divide by zero.
        if (expected == 0) {
            EXPECT_EQ(counts[size], 0) << "size " << size << " has probability 0";
            continue;
        }
        chi_square += (counts[size] - expected) * (counts[size] - expected) / expected;
        ++classes;
    }
    // The limit below holds for six classes only, as the degrees of freedom are one less; a change
    // to the distribution's non-zero entries needs a new limit.
    ASSERT_EQ(classes, 6);
    EXPECT_LT(chi_square, 20.52); // 5 degrees of freedom
}

TEST(CopySequenceTest, DrawsEachOffsetAlikeForBothBlocks)
{
    // A single entry makes every size 0, which leaves the offsets as the thing under test.
    const std::vector<CopyCall> calls = draw_copy_sequence(distribution_of({1}), 1 << 20, copy_sequence_seed);
    std::vector<double> destination(64), source(64);
    for (const CopyCall &call : calls) {
        // Both offsets index arrays of 64 counts, so they are checked before use.
        ASSERT_LE(call.destination_offset, largest_call_offset);
        ASSERT_LE(call.source_offset, largest_call_offset);
        destination[call.destination_offset] += 1;
        source[call.source_offset] += 1;
    }
    // 2^20 calls over 64 offsets give 16,384 expected for each.
    const double expected = static_cast<double>(calls.size()) / 64;
    for (const std::vector<double> *counts : {&destination, &source}) {
        double chi_square = 0;
        for (const double count : *counts) chi_square += (count - expected) * (count - expected) / expected;
        EXPECT_LT(chi_square, 103.4); // 63 degrees of freedom, 99.9th percentile
    }
}

TEST(CopySequenceTest, DrawsTheLargestSizeAndNothingPastIt)
{
    const SizeDistribution distribution = distribution_of({0, 0, 0, 1, 0, 0});
    for (const CopyCall &call : draw_copy_sequence(distribution, 1000, 1)) {
        ASSERT_EQ(call.size, 3u);
    }
}

TEST(CopySequenceTest, GivesEachCallWholeLinesForItsOffsetAndSize)
{
    // The parentheses matter: braces would make a list of the two entries 200 and 1 instead of 200
    // equal ones.
    const SizeDistribution distribution = distribution_of(std::vector<double>(200, 1.0));
    for (const CopyCall &call : draw_copy_sequence(distribution, 10000, 3)) {
        // The block that starts further into its slot decides. Offsets 10 and 63 with size 100
        // reach 163, and of the multiples of 64 only 192 passes the checks below.
        const std::uint32_t reach = std::max(call.destination_offset, call.source_offset) + call.size;
        ASSERT_EQ(call.room % 64, 0u);
        ASSERT_GE(call.room, reach);
        ASSERT_LT(call.room, reach + 64);
        ASSERT_LE(call.room, largest_call_room(distribution));
    }
    EXPECT_EQ(largest_call_room(distribution), 320u);                // 199 + 63, in lines
    // The largest size drawn is 1, and 1 + 63 fills exactly one line; counting the zeros would
    // give 3 + 63 and so 128.
    EXPECT_EQ(largest_call_room(distribution_of({1, 1, 0, 0})), 64u); // trailing zeros are never drawn
}

TEST(CopySequenceTest, CountsTheBytesOfTheCalls)
{
    // Sizes alone add up, 10 + 0 + 100; rooms and offsets stay out of the sum.
    EXPECT_EQ(bytes_copied({{10, 64, 0, 0}, {0, 64, 3, 4}, {100, 192, 63, 0}}), 110u);
}

} // namespace
