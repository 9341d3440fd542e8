// The calls a distribution benchmark replays: sizes drawn from a distribution
// and offsets drawn at random, all up front, so that every routine makes the
// identical calls and no branch predictor can learn one size.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/workloads/size_distribution.h"

struct CopyCall {
    std::uint32_t size;
    std::uint32_t room; // bytes of a slot the call covers: its larger offset plus size, in whole 64-byte lines
    std::uint8_t destination_offset; // 0 to 63 past a 64-byte boundary
    std::uint8_t source_offset;
};

inline constexpr std::uint64_t copy_sequence_length = 65536;
inline constexpr std::uint64_t copy_sequence_seed = 20211010;
inline constexpr std::uint32_t largest_call_offset = 63;

// `length` calls drawn from the distribution with a 64-bit Mersenne Twister
// seeded with `seed`. The draw uses the generator's raw output only, so the
// same seed gives the same calls with every standard library.
std::vector<CopyCall> draw_copy_sequence(const SizeDistribution &distribution, std::uint64_t length,
                                         std::uint64_t seed);

// The room of the largest call any sequence from the distribution can hold.
std::uint64_t largest_call_room(const SizeDistribution &distribution);

// Bytes the calls copy in total.
std::uint64_t bytes_copied(const std::vector<CopyCall> &calls);
