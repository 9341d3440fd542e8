/*
 * Decides which counts, layouts and names the move and fill families use, and how much room a
 * count needs. The room depends on the count alone, so the cases of one count can share the same
 * blocks. The distances, offsets and chain gap must stay below room_beyond_count.
 */
#include "bench/move_set/move_set_cases.h"

#include <algorithm>

#include "bench/offsets/copy_cases.h"

namespace {

constexpr std::uint64_t largest_count = std::uint64_t{1} << 26; // 64 MiB
// Past the largest distance and offset.
constexpr std::uint64_t room_beyond_count = 128;
// back() is the largest element only while both arrays stay in ascending order.
static_assert(move_distances.back() < room_beyond_count && set_offsets.back() < room_beyond_count &&
              chain_gap < room_beyond_count);

} // namespace

std::vector<std::uint64_t> move_set_counts()
{
    std::vector<std::uint64_t> counts = copy_counts();
    counts.erase(std::remove_if(counts.begin(), counts.end(), [](std::uint64_t count) { return count > largest_count; }),
                 counts.end());
    return counts;
}

std::vector<MoveCase> move_cases(std::uint64_t count)
{
    // Seven cases for a large count, eight with the chain. A distance is kept even when it exceeds
    // the count, and those blocks simply do not overlap.
    std::vector<MoveCase> cases{{count, MoveDirection::disjoint, 0}};
    for (const MoveDirection direction : {MoveDirection::forward, MoveDirection::backward}) {
        for (const std::uint64_t distance : move_distances) cases.push_back({count, direction, distance});
    }
    if (count <= chain_largest_count) cases.push_back({count, MoveDirection::chain, count + chain_gap});
    return cases;
}

// For 4096 the chain's upper block starts at 4160 and ends at 8256, within the room of 8320.
std::uint64_t move_set_room(std::uint64_t count)
{
    // A chain's two blocks and the gap between them.
    if (count <= chain_largest_count) return 2 * count + room_beyond_count;
    return count + room_beyond_count;
}

std::string move_case_name(const MoveCase &move_case)
{
    const std::string size = "size:" + std::to_string(move_case.count);
    switch (move_case.direction) {
    case MoveDirection::disjoint: return size + "/disjoint";
    case MoveDirection::forward: return size + "/forward:" + std::to_string(move_case.distance);
    case MoveDirection::chain: return size + "/chain";
    case MoveDirection::backward: break;
    }
    return size + "/backward:" + std::to_string(move_case.distance);
}

std::string set_case_name(const SetCase &set_case)
{
    return "size:" + std::to_string(set_case.count) + "/offset:" + std::to_string(set_case.offset);
}
