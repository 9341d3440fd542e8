// A range list kept in atomics: threads that race on the first read of the
// environment store the same values, and readers see no torn value. Copied
// field by field into the caller's record, never as a whole (a block copy
// could become a memcpy call, which the preload library would route back
// into the library before it is bound).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "copylib/tuning/count_ranges.h"

struct AtomicCountRanges {
    std::atomic<std::uint64_t> size;
    std::atomic<std::uint64_t> from[max_count_ranges];
    std::atomic<std::uint64_t> to[max_count_ranges];
    std::atomic<std::uint32_t> width[max_count_ranges];

    void store(const CountRanges &ranges)
    {
        for (std::size_t i = 0; i < ranges.size; ++i) {
            from[i].store(ranges.ranges[i].from, std::memory_order_relaxed);
            to[i].store(ranges.ranges[i].to, std::memory_order_relaxed);
            width[i].store(ranges.ranges[i].width, std::memory_order_relaxed);
        }
        size.store(ranges.size, std::memory_order_relaxed);
    }

    void load(CountRanges &ranges) const
    {
        ranges.size = static_cast<std::size_t>(size.load(std::memory_order_relaxed));
        for (std::size_t i = 0; i < ranges.size; ++i) {
            ranges.ranges[i].from = from[i].load(std::memory_order_relaxed);
            ranges.ranges[i].to = to[i].load(std::memory_order_relaxed);
            ranges.ranges[i].width = width[i].load(std::memory_order_relaxed);
        }
    }
};
