// The preload library's test for memcpy blocks that overlap, in a header of
// its own so that the fuzz tests can hold it to a plain two-interval check.
#pragma once

#include <cstddef>
#include <cstdint>

// memcpy's blocks must not overlap, but programs do pass overlapping ones;
// memmove gives them the result they expect. One unsigned comparison: the
// distance between the blocks, shifted by count - 1, falls below 2 count - 1
// exactly when the destination starts less than count bytes before or after
// the source. (A count of 0 passes it too; memmove then copies nothing.)
// Exact for blocks in the lower half of the address space, where x86-64
// places every user-space block.
inline bool blocks_overlap(const void *destination, const void *source, std::size_t count)
{
    const std::uintptr_t distance =
        reinterpret_cast<std::uintptr_t>(destination) - reinterpret_cast<std::uintptr_t>(source);
    return distance + (count - 1) < 2 * count - 1;
}
