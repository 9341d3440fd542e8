// fast_move's routines against a move through a separate buffer, over a table
// of counts around every path boundary of every width, distances between the
// blocks in both directions (0, 1, less and more than a vector, touching,
// disjoint), and placements at both edges of a guarded region: a routine
// that reads or writes one byte outside the blocks either faults on a guard
// page or changes a checked byte around them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "tests/copylib/move/move_routine_table.h"
#include "tests/copylib/scoped_threshold.h"
#include "tests/support/reference_region.h"

namespace {

// Destination minus source: fixed distances around the vector widths, then
// the ones that depend on the count (overlapping by one byte, touching,
// disjoint, far apart).
std::vector<std::ptrdiff_t> distances(std::size_t count)
{
    const auto n = static_cast<std::ptrdiff_t>(count);
    std::set<std::ptrdiff_t> magnitudes = {0,   1,   3,   8,   15,  16,  17,  31,  32,  33,  63,
                                           64,  65,  127, 129, 255, 256, 257, 511, 513, n - 1, n,
                                           n + 1, n + 4103};
    std::vector<std::ptrdiff_t> result;
    for (const std::ptrdiff_t magnitude : magnitudes) {
        if (magnitude < 0) continue;
        result.push_back(magnitude);
        if (magnitude != 0) result.push_back(-magnitude);
    }
    return result;
}

// Room for the largest count twice over, and the farthest distance.
constexpr std::size_t region_size = 2 * 40001 + 4103 + 4096;

// The union of the two blocks starts `gap` bytes after the region's start,
// or ends `gap` bytes before its end.
enum class Edge { start, end };

struct Placement {
    Edge edge;
    std::size_t gap;
};

constexpr Placement placements[] = {{Edge::start, 0}, {Edge::start, 1}, {Edge::start, 17}, {Edge::start, 63},
                                    {Edge::end, 0},   {Edge::end, 5},   {Edge::end, 33},   {Edge::end, 62}};

testing::AssertionResult move_and_check(ReferenceRegion &region, CopyFunction move, std::size_t count,
                                        std::ptrdiff_t distance, Placement placement)
{
    const std::size_t magnitude = static_cast<std::size_t>(distance < 0 ? -distance : distance);
    const std::size_t span = magnitude + count;
    const std::size_t low = placement.edge == Edge::start ? placement.gap : region.size() - placement.gap - span;
    const std::size_t source = distance < 0 ? low + magnitude : low;
    const std::size_t destination = distance < 0 ? low : low + magnitude;

    const std::vector<unsigned char> moved(region.expected_at(source), region.expected_at(source) + count);
    if (count != 0) std::memcpy(region.expected_at(destination), moved.data(), count);
    void *const result = move(region.at(destination), region.at(source), count);
    testing::AssertionResult verdict = region.check_and_restore(low, low + span, destination);
    if (result != region.at(destination)) {
        verdict = testing::AssertionFailure() << "returned " << result << ", not the destination";
    }
    if (!verdict) {
        verdict << " (count " << count << ", destination - source " << distance << ", "
                << (placement.edge == Edge::start ? "from the start + " : "to the end - ") << placement.gap << ")";
    }
    return verdict;
}

// Every count, distance and placement; stops at the first wrong move. The
// counts from 32 KiB take the 64-byte routine's string move when the blocks
// are disjoint.
void sweep(CopyFunction move)
{
    ReferenceRegion region(region_size);
    for (const std::size_t count : boundary_counts({100, 200, 300, 575, 700, 1000, 1025, 2049, 4097, 5003, 32767, 32768, 40001})) {
        for (const std::ptrdiff_t distance : distances(count)) {
            for (const Placement placement : placements) {
                ASSERT_TRUE(move_and_check(region, move, count, distance, placement));
            }
        }
    }
}

using MoveOverlapTest = EachRoutine<CopyFunction>;

TEST_P(MoveOverlapTest, EveryDistanceBothDirectionsDefaultThreshold)
{
    const ScopedThreshold in_force(0);
    sweep(GetParam().routine);
}

// Non-temporal stores for every disjoint loop-sized block; overlapping blocks
// must still take the ordinary loops.
TEST_P(MoveOverlapTest, EveryDistanceBothDirectionsLowThreshold)
{
    const ScopedThreshold in_force(64);
    sweep(GetParam().routine);
}

// Backward moves past the level-1 and level-2 cache sizes take other loops
// (aligned loads from 64 KiB, a prefetch from 1 MiB that reaches below the
// block): each exact at the guard pages, at distances within and beyond a
// vector and a page.
TEST_P(MoveOverlapTest, LongBackwardMovesAtEveryLoop)
{
    constexpr std::size_t largest = (std::size_t{1} << 20) + 4097;
    ReferenceRegion region(2 * largest + 4096);
    for (const std::size_t count : {std::size_t{65535}, std::size_t{65536}, std::size_t{65600},
                                    (std::size_t{1} << 20) - 1, std::size_t{1} << 20, largest}) {
        const auto n = static_cast<std::ptrdiff_t>(count);
        for (const std::ptrdiff_t distance : {std::ptrdiff_t{1}, std::ptrdiff_t{24}, std::ptrdiff_t{63},
                                              std::ptrdiff_t{64}, std::ptrdiff_t{100}, std::ptrdiff_t{4096}, n - 1}) {
            for (const Placement placement : {Placement{Edge::start, 0}, Placement{Edge::end, 0},
                                              Placement{Edge::start, 33}}) {
                ASSERT_TRUE(move_and_check(region, GetParam().routine, count, distance, placement));
            }
        }
    }
}

// A count of 0 touches no memory: both addresses may point into guard pages.
TEST_P(MoveOverlapTest, ZeroCountTouchesNothing)
{
    GuardedRegion region(4096);
    EXPECT_EQ(GetParam().routine(region.end(), region.begin() - 1, 0), region.end());
    EXPECT_EQ(GetParam().routine(region.begin() - 1, region.end(), 0), region.begin() - 1);
}

INSTANTIATE_TEST_SUITE_P(AllRoutines, MoveOverlapTest, testing::ValuesIn(move_routines),
                         routine_row_name<CopyFunction>);

} // namespace
