// The walk shapes: each places a call where its name says, and no slot,
// with its source shift and a 64-byte access past its end, leaves the half.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/experiments/walk_shapes.h"

namespace {

constexpr std::uint64_t half = 64 * 1024;
// Includes the awkward rooms: 0, which moves a packed walk nowhere, and 4160, which is 64 bytes
// more than a page. One round adds up to 5056 bytes.
const std::vector<std::uint64_t> rooms{64, 128, 0, 64, 4160, 192, 64, 64, 256, 64};

// Slot i belongs to rooms[i % rooms.size()]; the tests use the same index to find the room a slot
// was asked for.
std::vector<WalkSlot> slots_of(WalkShape shape, std::size_t calls)
{
    PoolWalk walk = walk_within(half);
    std::vector<WalkSlot> slots;
    for (std::size_t i = 0; i < calls; ++i) slots.push_back(next_slot(shape, walk, rooms[i % rooms.size()]));
    return slots;
}

TEST(WalkShapesTest, PackedIsTheSuitesWalk)
{
    // Compared call by call over 2000 calls, which ask for 200 * 5056 = 1011200 bytes, far more
    // than the half, so the restarts must agree as well.
    PoolWalk suite_walk(half - walk_slack);
    const std::vector<WalkSlot> slots = slots_of(WalkShape::packed, 2000);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].destination, suite_walk.next(rooms[i % rooms.size()])) << "call " << i;
        EXPECT_EQ(slots[i].source, slots[i].destination) << "call " << i;
    }
}

TEST(WalkShapesTest, EachShapeSpacesItsCallsAsNamed)
{
    struct Expectation {
        WalkShape shape;
        std::uint64_t source_shift;
    };
    for (const Expectation expected : {Expectation{WalkShape::packed, 0}, Expectation{WalkShape::source_shifted, 2048},
                                       Expectation{WalkShape::line_gap, 0}, Expectation{WalkShape::new_page, 0}}) {
        const std::vector<WalkSlot> slots = slots_of(expected.shape, 200);
        for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
            SCOPED_TRACE(std::string(walk_shape_name(expected.shape)) + " call " + std::to_string(i));
            const std::uint64_t room = rooms[i % rooms.size()];
            EXPECT_EQ(slots[i].source, slots[i].destination + expected.source_shift);
            // After a restart the unsigned difference below would wrap round, so that pair is left
            // out.
            if (slots[i + 1].destination == 0) continue; // the walk started over
            const std::uint64_t step = slots[i + 1].destination - slots[i].destination;
            switch (expected.shape) {
            case WalkShape::packed:
            case WalkShape::source_shifted: EXPECT_EQ(step, room); break;
            case WalkShape::line_gap: EXPECT_EQ(step, room + 64); break;
            case WalkShape::new_page:
                EXPECT_EQ(slots[i].destination % 4096, 0u);
                // Room 0 still uses up a page, while 4160 does not fit one and takes two.
                EXPECT_EQ(step, room <= 4096 ? 4096u : 8192u);
                break;
            }
        }
    }
}

TEST(WalkShapesTest, NoSlotReachesPastTheHalf)
{
    for (const WalkShape shape : walk_shapes) {
        std::size_t wraps = 0;
        const std::vector<WalkSlot> slots = slots_of(shape, 2000);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::uint64_t room = rooms[i % rooms.size()];
            // For the shifted shape the source lies 2048 bytes above the destination, so this is
            // the tighter of the two bounds.
            EXPECT_LE(slots[i].source + room + 64, half) << walk_shape_name(shape);
            EXPECT_LE(slots[i].destination + room + 64, half) << walk_shape_name(shape);
            // Slot 0 starts at 0 without being a restart.
            if (i > 0 && slots[i].destination == 0) ++wraps;
        }
        // The bounds prove little unless the walk really came to the end of the half, and more
        // than once.
        EXPECT_GT(wraps, 2u) << walk_shape_name(shape);
    }
}

} // namespace
