// What the suite times each routine on: a byte count and where the two
// blocks start relative to page boundaries.
#pragma once

#include <cstdint>
#include <vector>

struct OffsetPair {
    std::uint64_t destination;
    std::uint64_t source;
};

struct CopyCase {
    std::uint64_t count;
    OffsetPair offsets;
};

// Offsets never exceed this, so one block layout serves every pair.
inline constexpr std::uint64_t largest_offset = 64;

// 1 byte to 256 MiB: every power of two and, between two neighbours, one odd
// size near their middle (3, 7, 13, 25, ...), where no routine can lean on a
// round count.
std::vector<std::uint64_t> copy_counts();

// Both blocks page-aligned; both 7 bytes past a page start (alike, but off
// every vector boundary); destination aligned with the source 33 bytes off
// (so that no shift of one block aligns both).
std::vector<OffsetPair> offset_pairs();
