// Where the calls of a pool benchmark find their blocks: the pool's first
// half holds destinations, its second half sources, and each call takes the
// next slot of its room in both, starting over at the beginning of the half
// when the next slot would not fit. Every byte of the pool is thus reused
// only after the whole pool has been walked.
#pragma once

#include <cstdint>

class PoolWalk {
public:
    explicit PoolWalk(std::uint64_t half_bytes) : half_(half_bytes) {}

    std::uint64_t half_bytes() const { return half_; }

    // The slot for a call of `room` bytes, as an offset into either half.
    // `room` must not exceed the half.
    std::uint64_t next(std::uint64_t room)
    {
        if (position_ + room > half_) position_ = 0;
        const std::uint64_t slot = position_;
        position_ += room;
        return slot;
    }

private:
    std::uint64_t half_;
    std::uint64_t position_ = 0;
};

// The half of a pool of `pool_bytes`: whole pages, so that a slot at a page
// multiple is page-aligned in both halves.
std::uint64_t pool_half_bytes(std::uint64_t pool_bytes);
