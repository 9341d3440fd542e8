// The checks must pass an exact move or fill and catch a wrong one: a copy
// that ascends over a source above it, a move one byte short, a fill that
// runs one byte long.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bench/memory/copy_blocks.h"
#include "bench/move_set/move_places.h"
#include "bench/move_set/move_set_cases.h"
#include "bench/move_set/system_move_set.h"
#include "kernels/copy_movsb.h"
#include "kernels/set_stosb.h"

namespace {

// Leaves the last byte unmoved. A count of 0 stays 0, since the unsigned count - 1 would wrap to a
// huge length.
void *move_one_short(void *destination, const void *source, uint64_t count)
{
    return system_memmove(destination, source, count ? count - 1 : 0);
}

// Writes one byte past the count, so a caller must own that byte; the blocks used below are made
// 128 bytes larger than the count.
void *set_one_long(void *destination, int value, uint64_t count)
{
    return system_memset(destination, value, count + 1);
}

// Disjoint moves use two separate blocks, while both overlapping kinds lie within the destination
// block. Forward puts the source 24 bytes above the destination and backward puts it 24 below, so
// the lower address is the block's start either way. The 128 extra bytes hold the distance: 24 +
// 4096 is less than 4224.
TEST(MovePlaces, LayTheLowerBlockOnThePageAndTheOtherAtTheDistance)
{
    const CopyBlocks blocks(4096 + 128);
    const MovePlaces disjoint = move_places(blocks, {4096, MoveDirection::disjoint, 0});
    EXPECT_EQ(disjoint.destination, blocks.destination(0));
    EXPECT_EQ(disjoint.source, blocks.source(0));
    const MovePlaces forward = move_places(blocks, {4096, MoveDirection::forward, 24});
    EXPECT_EQ(forward.destination, blocks.destination(0));
    EXPECT_EQ(forward.source, blocks.destination(24));
    const MovePlaces backward = move_places(blocks, {4096, MoveDirection::backward, 24});
    EXPECT_EQ(backward.destination, blocks.destination(24));
    EXPECT_EQ(backward.source, blocks.destination(0));
}

TEST(MovesCorrectly, PassesAnExactMoveAndCatchesWrongOnes)
{
    // The counts lie on both sides of the distances, 23 to 25 around 24 and 100 and 101 around
    // 100, because an overlap begins only when the count exceeds the distance. With a count of 1
    // the short move copies nothing, and even that must be noticed.
    for (const std::uint64_t count : {1u, 2u, 23u, 24u, 25u, 100u, 101u, 4096u}) {
        const CopyBlocks blocks(count + 128);
        for (const MoveDirection direction : {MoveDirection::disjoint, MoveDirection::forward, MoveDirection::backward}) {
            for (const std::uint64_t distance : {1u, 24u, 100u}) {
                // Disjoint moves take no distance, so theirs is 0 in each round.
                const MoveCase move_case{count, direction, direction == MoveDirection::disjoint ? 0 : distance};
                SCOPED_TRACE(testing::Message() << "count " << count << ", direction " << int(direction)
                                                << ", distance " << move_case.distance);
                EXPECT_TRUE(moves_correctly(system_memmove, blocks, move_case));
                EXPECT_FALSE(moves_correctly(move_one_short, blocks, move_case));
                // An ascending string move is exact unless it reads bytes it already wrote.
                const bool smears = direction == MoveDirection::backward && count > distance;
                // With count 25 and distance 24 the source's byte 24 is the destination's byte 0,
                // already overwritten when the move gets to it. With count 24 the blocks only
                // touch, and the move is exact.
                EXPECT_EQ(moves_correctly(copy_movsb, blocks, move_case), !smears);
            }
        }
    }
}

// A chain's two blocks never overlap, however far its count goes, and each
// call after the first moves back what the one before it moved.
TEST(ChainCases, DisjointBlocksInTheRoomMovedBackAndForth)
{
    for (const std::uint64_t count : {1u, 64u, 65u, 4096u}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        const std::vector<MoveCase> cases = move_cases(count);
        // The chain has to be the last case in the list, since it is fetched with back().
        ASSERT_EQ(cases.back().direction, MoveDirection::chain);
        const MoveCase chain = cases.back();
        EXPECT_GE(chain.distance, count + chain_gap);
        const CopyBlocks blocks(move_set_room(count));
        // The upper block begins at the distance and is count bytes long, so its end must still
        // lie within the room.
        ASSERT_LE(chain.distance + count, blocks.room());
        const MovePlaces first = move_places(blocks, chain);
        EXPECT_EQ(first.source, blocks.destination(0));
        EXPECT_EQ(first.destination, blocks.destination(chain.distance));
        // The next call exchanges source and destination, so the third call is the first one
        // again.
        const MovePlaces second = next_places(first, chain);
        EXPECT_EQ(second.destination, first.source);
        EXPECT_EQ(second.source, first.destination);
        EXPECT_EQ(next_places(second, chain).destination, first.destination);
        EXPECT_TRUE(moves_correctly(system_memmove, blocks, chain));
        // The destination lies above the source as in a backward move, but the blocks are
        // disjoint, so an ascending move stays exact here at each count.
        EXPECT_TRUE(moves_correctly(copy_movsb, blocks, chain));
        EXPECT_FALSE(moves_correctly(move_one_short, blocks, chain));
    }
    // One byte above the limit the list ends with another kind of case.
    EXPECT_NE(move_cases(chain_largest_count + 1).back().direction, MoveDirection::chain);
}

// A chain's name leaves its distance out, while the backward move carries it after a colon.
TEST(MoveCaseNames, NameEveryCase)
{
    EXPECT_EQ(move_case_name({8, MoveDirection::chain, 72}), "size:8/chain");
    EXPECT_EQ(move_case_name({8, MoveDirection::backward, 24}), "size:8/backward:24");
}

// Every case but a chain repeats its move on the same blocks.
TEST(MovePlaces, RepeatForEveryOtherCase)
{
    const CopyBlocks blocks(4096 + 128);
    const MoveCase forward{4096, MoveDirection::forward, 24};
    const MovePlaces places = move_places(blocks, forward);
    // Source and destination are 24 bytes apart, so exchanging them as a chain does would fail
    // both checks.
    EXPECT_EQ(next_places(places, forward).destination, places.destination);
    EXPECT_EQ(next_places(places, forward).source, places.source);
}

// memset uses only the low byte of its value, so 0x1a5 must fill with 0xa5 and the check must
// expect that. The long fill gets all count bytes right, so it is caught only by looking at the
// byte after the end. Offset 7 starts the fill off alignment.
TEST(SetsCorrectly, PassesAnExactFillAndCatchesALongOne)
{
    for (const std::uint64_t count : {1u, 7u, 64u, 4097u}) {
        const CopyBlocks blocks(count + 128);
        for (const std::uint64_t offset : {0u, 7u}) {
            const SetCase set_case{count, offset};
            EXPECT_TRUE(sets_correctly(system_memset, blocks, set_case, 0x5a)) << count << " at " << offset;
            EXPECT_TRUE(sets_correctly(set_stosb, blocks, set_case, 0x1a5)) << count << " at " << offset;
            EXPECT_FALSE(sets_correctly(set_one_long, blocks, set_case, 0x5a)) << count << " at " << offset;
        }
    }
}

} // namespace
