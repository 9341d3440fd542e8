// The ways the experiment's calls step through a pool, each a question about
// what consecutive calls share:
//   packed          the suite's walk: each call takes the next slot of its
//                   room, so neighbours share pages and a 64-byte access
//                   reaches into the next call's line;
//   source_shifted  packed, with every source 2 KiB further into its page:
//                   a store and the next call's load no longer sit at nearby
//                   page offsets (the halves are page-aligned alike);
//   line_gap        a line left untouched after every slot: no call's
//                   64-byte access reaches a line another call uses;
//   new_page        every call on a page of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bench/workloads/pool_walk.h"

enum class WalkShape { packed, source_shifted, line_gap, new_page };
inline constexpr std::array<WalkShape, 4> walk_shapes{WalkShape::packed, WalkShape::source_shifted,
                                                      WalkShape::line_gap, WalkShape::new_page};

std::string_view walk_shape_name(WalkShape shape);

// Bytes at the end of each half that no slot takes: room for the source
// shift and for 64-byte accesses past a slot's end.
inline constexpr std::uint64_t walk_slack = 4096;

struct WalkSlot {
    std::uint64_t destination; // offsets into the halves
    std::uint64_t source;
};

// The bytes of the walk a call of `room` bytes takes in the shape.
std::uint64_t walk_step(WalkShape shape, std::uint64_t room);

// The slots of a call of `room` bytes in the shape, taken from `walk`, whose
// half must leave walk_slack unused (see walk_within).
WalkSlot next_slot(WalkShape shape, PoolWalk &walk, std::uint64_t room);

// A walk of the half of `half_bytes` that keeps walk_slack free at its end.
PoolWalk walk_within(std::uint64_t half_bytes);
