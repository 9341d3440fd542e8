// The calls a compare pool benchmark replays, drawn up front from a
// distribution so that every routine makes the identical calls: a size, and
// for 40% of them equal blocks, otherwise the first difference at a position
// drawn uniformly over the block; each block at its own offset past a
// 64-byte boundary, as the copy family draws them.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/compare/compare_distribution.h"

struct CompareCall {
    std::uint32_t size;
    std::uint32_t difference; // the first differing byte; size when the blocks are equal
    std::uint32_t room;       // bytes of a slot the call covers, in whole 64-byte lines
    std::uint8_t first_offset;  // 0 to 63 past a 64-byte boundary
    std::uint8_t second_offset;

    bool equal() const { return difference == size; }
};

inline constexpr std::uint64_t compare_sequence_length = 65536;
inline constexpr std::uint64_t compare_sequence_seed = 20250126;
// The share of calls whose blocks are equal.
inline constexpr double equal_share = 0.4;

// `length` calls drawn with a 64-bit Mersenne Twister seeded with `seed`,
// from its raw output only: the same calls with every standard library.
std::vector<CompareCall> draw_compare_sequence(const CompareDistribution &distribution, std::uint64_t length,
                                               std::uint64_t seed);

// The room of the largest call the distribution can give.
std::uint64_t largest_compare_room(const CompareDistribution &distribution);

// Bytes the calls compare in each block, in total.
std::uint64_t bytes_compared(const std::vector<CompareCall> &calls);
