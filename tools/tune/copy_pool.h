// One large allocation that the copies walk, so that a copy never meets the
// blocks the copy before it has just written.
#pragma once

#include <cstdint>

#include "tools/tune/copy_team.h"

class CopyPool {
public:
    // Maps `bytes` (asking for transparent huge pages) and writes every
    // page, each team member its share, so that no page fault is timed. bytes() is 0 when the mapping failed.
    CopyPool(std::uint64_t bytes, CopyTeam &team);
    ~CopyPool();
    CopyPool(const CopyPool &) = delete;
    CopyPool &operator=(const CopyPool &) = delete;

    std::uint64_t bytes() const { return bytes_; }
    unsigned char *data() const { return data_; }

private:
    unsigned char *data_ = nullptr;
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
