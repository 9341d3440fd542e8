// One large allocation that the copies walk, so that each copy meets blocks
// that the copies before it have pushed out of the caches, as a real large
// copy meets its data.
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

// Slots each of `members` needs for blocks of `size` so that together they
// walk at least `evict_bytes`: even, at least 2.
std::uint64_t slots_per_member(std::uint64_t size, unsigned members, std::uint64_t evict_bytes);

// A block's slot: the size rounded up to whole pages.
std::uint64_t slot_bytes(std::uint64_t size);

// The pool that blocks of `size` need with `members` copying at once.
std::uint64_t pool_bytes_needed(std::uint64_t size, unsigned members, std::uint64_t evict_bytes);
