// The memory of a cache-state pool. Every pool is allocated here, so that a
// different backing (larger pages, say) changes one function.
#pragma once

#include <cstdint>
#include <memory>

struct PoolMemoryRelease {
    void operator()(unsigned char *memory) const;
};
using PoolMemory = std::unique_ptr<unsigned char[], PoolMemoryRelease>;

// `bytes` bytes, page-aligned, not yet touched.
PoolMemory allocate_pool_memory(std::uint64_t bytes);
