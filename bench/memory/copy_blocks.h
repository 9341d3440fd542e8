// The blocks a size is timed on: one allocation holding a destination and a
// source block, every page written before any copy is timed. The memory
// comes from measure/memory/block_memory.h, so --huge_pages reaches every block.
#pragma once

#include <cstdint>

#include "measure/memory/block_memory.h"

class CopyBlocks {
public:
    // Each block has `room` bytes past a page boundary.
    explicit CopyBlocks(std::uint64_t room);
    CopyBlocks(const CopyBlocks &) = delete;
    CopyBlocks &operator=(const CopyBlocks &) = delete;

    std::uint64_t room() const { return room_; }
    unsigned char *destination(std::uint64_t offset) const { return memory_.data() + offset; }
    const unsigned char *source(std::uint64_t offset) const { return memory_.data() + span_ + offset; }
    // Both blocks: the destination's span, then the source's.
    const unsigned char *begin() const { return memory_.data(); }
    std::uint64_t span() const { return span_; }

private:
    std::uint64_t room_;
    std::uint64_t span_; // room rounded up to whole pages (huge pages when asked for)
    BlockMemory memory_;
};

// Blocks with at least `room` bytes each. Consecutive benchmarks of one size
// share them; a request for another room frees the old blocks before it
// allocates, so that two 256 MiB pairs never live at once.
const CopyBlocks &blocks_with_room(std::uint64_t room);

// Frees the blocks kept for the last size.
void release_blocks();
