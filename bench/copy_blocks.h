// The blocks a size is timed on: one allocation holding a destination and a
// source block, every page written before any copy is timed.
#pragma once

#include <cstdint>

class CopyBlocks {
public:
    // Each block has `room` bytes past a page boundary.
    explicit CopyBlocks(std::uint64_t room);
    ~CopyBlocks();
    CopyBlocks(const CopyBlocks &) = delete;
    CopyBlocks &operator=(const CopyBlocks &) = delete;

    std::uint64_t room() const { return room_; }
    unsigned char *destination(std::uint64_t offset) const { return base_ + offset; }
    const unsigned char *source(std::uint64_t offset) const { return base_ + span_ + offset; }

private:
    std::uint64_t room_;
    std::uint64_t span_; // room rounded up to whole pages
    unsigned char *base_;
};

// Blocks with at least `room` bytes each. Consecutive benchmarks of one size
// share them; a request for another room frees the old blocks before it
// allocates, so that two 256 MiB pairs never live at once.
const CopyBlocks &blocks_with_room(std::uint64_t room);

// Frees the blocks kept for the last size.
void release_blocks();
