// Timing loops at eight placements (placed_call_loops.S): the ticks of
// `calls` calls of `copy` from a loop that starts `placement` * 8 bytes
// past a 64-byte boundary, 0 to 7. Timing two routines round by round from
// each placement in turn spreads their ratio over where callers' loops sit.
#pragma once

#include <cstdint>

#include "copylib/copy_function.h"

inline constexpr unsigned call_loop_placements = 8;

std::uint64_t ticks_of_placed_calls(unsigned placement, CopyFunction copy, void *destination, const void *source,
                                    std::uint64_t count, std::uint64_t calls);
