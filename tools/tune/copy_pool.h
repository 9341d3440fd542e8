// One large allocation that the copies walk, so that a copy never meets the
// blocks the copy before it has just written.
#pragma once

#include <cstdint>
#include <memory>

#include "measure/memory/block_memory.h"
#include "measure/threads/thread_team.h"

class CopyPool {
public:
    // Block memory of `bytes` on huge pages (with small ones a walk over
    // cold blocks measures the page-table walks, costly in a virtual
    // machine, more than the stores), every page written, each team member
    // its share, so that no page fault is timed. bytes() is 0 when there was
    // no memory.
    CopyPool(std::uint64_t bytes, ThreadTeam &team);

    std::uint64_t bytes() const { return bytes_; }
    unsigned char *data() const { return memory_ ? memory_->data() : nullptr; }

private:
    std::unique_ptr<BlockMemory> memory_;
    std::uint64_t bytes_ = 0;
};

// One member's walk through its share of the pool: `slots` page-aligned
// blocks of the copy size, used in pairs (source, destination) in turn.
class BlockWalk {
public:
    BlockWalk(unsigned char *base, std::uint64_t slot_bytes, std::uint64_t slots)
        : base_(base), slot_bytes_(slot_bytes), slots_(slots)
    {
    }
    unsigned char *destination() const { return base_ + (next_ + 1) * slot_bytes_; }
    const unsigned char *source() const { return base_ + next_ * slot_bytes_; }
    void advance() { next_ = next_ + 2 < slots_ ? next_ + 2 : 0; }

private:
    unsigned char *base_;
    std::uint64_t slot_bytes_;
    std::uint64_t slots_; // even, at least 2
    std::uint64_t next_ = 0;
};

// Blocks in each member's walk: four (two pairs), so that no copy meets the
// blocks the one before it left in the caches; they come from the outer
// cache while the walk fits there and from memory beyond, as a real large
// copy meets its data. Two (one pair) from the size of the outermost cache
// CPUID reports on: the pair alone is then twice that cache.
std::uint64_t slots_per_member(std::uint64_t size, std::uint64_t outermost_cache);

// A block's slot: the size rounded up to whole pages.
std::uint64_t slot_bytes(std::uint64_t size);

// The pool that blocks of `size` need with `members` copying at once.
std::uint64_t pool_bytes_needed(std::uint64_t size, unsigned members, std::uint64_t outermost_cache);
