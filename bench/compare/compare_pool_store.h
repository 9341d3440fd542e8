// The memory the compare family's pool benchmarks lay their calls over, one
// pool per cache level kept for the process: two halves, the first blocks'
// (a pattern with no zero byte) and the second blocks' (prepared call by
// call). A window of calls covers at most `budget` bytes of each half, the
// level's share of its cache; a call larger than that is a window of its
// own, so each half holds at least the largest call asked for.
#pragma once

#include <cstdint>

#include "bench/workloads/cache_pools.h"

struct ComparePool {
    const unsigned char *first_blocks;
    unsigned char *second_blocks;
    std::uint64_t budget;   // bytes of each half one window may cover
    std::uint64_t capacity; // bytes of each half: at least budget
};

// The pool of the level for pool_bytes (the family's footprint for the
// level: halves of pool_half_bytes(pool_bytes)), with room for a call of
// `largest_room` bytes. Grows (and so is written again) when a later call
// asks for more room.
ComparePool compare_pool(PoolLevel level, std::uint64_t pool_bytes, std::uint64_t largest_room);
