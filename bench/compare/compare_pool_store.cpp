#include "bench/compare/compare_pool_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "bench/workloads/pool_walk.h"
#include "measure/memory/block_memory.h"

namespace {

struct KeptPool {
    // From where every block of the suite comes, so --huge_pages reaches these too.
    std::unique_ptr<BlockMemory> memory;
    std::uint64_t budget = 0;
    std::uint64_t capacity = 0;
};

std::array<KeptPool, pool_levels.size()> kept_pools;

constexpr std::uint64_t page_bytes = 4096;

} // namespace

ComparePool compare_pool(PoolLevel level, std::uint64_t pool_bytes, std::uint64_t largest_room)
{
    KeptPool &kept = kept_pools[static_cast<std::size_t>(level)];
    const std::uint64_t budget = pool_half_bytes(pool_bytes);
    const std::uint64_t capacity = std::max(budget, (largest_room + page_bytes - 1) / page_bytes * page_bytes);
    if (!kept.memory || kept.capacity < capacity || kept.budget != budget) {
        kept.memory.reset();
        kept.memory = std::make_unique<BlockMemory>(2 * capacity);
        kept.budget = budget;
        kept.capacity = capacity;
        // Every page written now, not in a timed call; the first blocks'
        // pattern has a long period and no zero byte.
        unsigned char *first = kept.memory->data();
        for (std::uint64_t i = 0; i < capacity; ++i) first[i] = static_cast<unsigned char>(1 + i % 251);
        std::memset(first + capacity, 0, capacity);
    }
    unsigned char *base = kept.memory->data();
    return {base, base + kept.capacity, kept.budget, kept.capacity};
}
