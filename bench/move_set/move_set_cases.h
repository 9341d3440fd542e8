// What the move and fill families time at fixed sizes on hot blocks: a byte
// count and, for a move, how its blocks lie to each other.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// forward: the destination `distance` bytes below the source (the bytes go
// in ascending order); backward: above it. The blocks overlap when the count
// exceeds the distance. chain: two blocks `distance` bytes apart that never
// overlap, moved back and forth, so that each move reads the bytes the one
// before it has just written (a dependent chain: what a store costs a load
// that follows it at once).
enum class MoveDirection { disjoint, forward, backward, chain };

struct MoveCase {
    std::uint64_t count;
    MoveDirection direction;
    std::uint64_t distance; // 0 when disjoint
};

struct SetCase {
    std::uint64_t count;
    std::uint64_t offset; // bytes past a page start
};

// One byte; less than one 32- or 64-byte vector; more than one 64-byte vector.
inline constexpr std::array<std::uint64_t, 3> move_distances{1, 24, 100};
// A chain's blocks lie this many bytes apart past the lower one's end (more
// than a vector: a move between them is not a shift within a vector), and
// chains are timed up to chain_largest_count, where one move's stores and
// the next one's loads still meet in the level-1 cache.
inline constexpr std::uint64_t chain_gap = 64;
inline constexpr std::uint64_t chain_largest_count = 4096;
// Page-aligned, and 7 bytes past a page start (off every vector boundary).
inline constexpr std::array<std::uint64_t, 2> set_offsets{0, 7};

// 1 byte to 64 MiB: the copy family's counts (powers of two and an odd size
// between each two) up to 64 MiB.
std::vector<std::uint64_t> move_set_counts();

// Disjoint, then forward and backward at each distance, then the chain (up
// to chain_largest_count).
std::vector<MoveCase> move_cases(std::uint64_t count);

// Bytes each block needs for every case at this count.
std::uint64_t move_set_room(std::uint64_t count);

// "size:4096/disjoint", "size:4096/forward:24", "size:4096/backward:1",
// "size:4096/chain".
std::string move_case_name(const MoveCase &move_case);
// "size:4096/offset:7".
std::string set_case_name(const SetCase &set_case);
