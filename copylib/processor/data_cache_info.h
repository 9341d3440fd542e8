// The process-wide record of data-cache sizes, filled once by up to three
// detection methods that the processor's vendor puts in order, and the
// leaf-2 descriptor table that one of them reads.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "copylib/copylib_export.h"

// One CPUID leaf-2 descriptor byte and the cache it names: the size in bytes
// is mantissa << shift, a 32-bit value.
struct CacheDescriptor {
    std::uint8_t descriptor;
    std::uint8_t level;
    std::uint8_t mantissa;
    std::uint8_t shift;
};

inline constexpr std::size_t cache_descriptor_count = 61;

struct DataCacheInfo {
    // 1 once a call of data_cache_size for a level from 0 to 4 has returned;
    // any other value makes the next call detect.
    std::atomic<std::uint32_t> done;
    // Byte counts of levels 1 to 4 in slots 0 to 3 (use cache_level_size);
    // 0 = not found. Level 4 also takes leaf-4 caches reported above level 4.
    std::atomic<std::uint64_t> level_size[4];
    // Ascending by descriptor byte; every byte occurs once.
    static const std::array<CacheDescriptor, cache_descriptor_count> descriptors;
};

COPYLIB_HIDDEN extern DataCacheInfo data_cache_info;

inline constexpr std::uint32_t cache_detection_done = 1;

// level is 1 to 4.
inline std::uint64_t cache_level_size(unsigned level)
{
    return data_cache_info.level_size[level - 1].load(std::memory_order_relaxed);
}

inline void set_cache_level_size(unsigned level, std::uint64_t size)
{
    data_cache_info.level_size[level - 1].store(size, std::memory_order_relaxed);
}

// The success test shared by the three methods, whichever of them stored the
// level-1 size.
inline bool level1_cache_found()
{
    return cache_level_size(1) >= 1024;
}

// Each method writes the levels it determines into data_cache_info, leaving the
// others as they were, and reports whether level1_cache_found() holds after
// it. A method whose CPUID leaves are missing fails at once and writes nothing.
bool detect_cache_leaf4();     // deterministic cache parameters, leaf 4
bool detect_cache_leaf2();     // descriptor bytes, leaf 2
bool detect_cache_extended();  // extended leaves 0x80000005 and 0x80000006
