#include "bench/workloads/cache_pool_store.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "bench/workloads/cache_pools.h"
#include "measure/memory/block_memory.h"
#include "measure/resources/resource_refusal.h"

namespace {

struct KeptPool {
    // From where every block of the suite comes, so --huge_pages reaches pools too.
    std::unique_ptr<BlockMemory> memory;
    PoolWalk walk;
};

std::array<std::optional<KeptPool>, pool_levels.size()> kept_pools;

// The same long-period pattern as the fixed-size blocks: a shifted copy
// cannot match by accident, and no byte is zero.
void fill_sources(unsigned char *sources, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        sources[i] = static_cast<unsigned char>(1 + i % 251);
    }
}

} // namespace

CachePool cache_pool(PoolLevel level, std::uint64_t bytes)
{
    std::optional<KeptPool> &kept = kept_pools[static_cast<std::size_t>(level)];
    const std::uint64_t half = pool_half_bytes(bytes);
    if (!kept) {
        try {
            kept.emplace(KeptPool{std::make_unique<BlockMemory>(2 * half), PoolWalk(half)});
        } catch (const std::bad_alloc &) {
            throw MemoryRefused(memory_refusal_line(2 * half, "the " + std::string(pool_level_name(level)) + " pool"));
        }
        // Every page written now, not in a timed copy.
        std::memset(kept->memory->data(), 0, half);
        fill_sources(kept->memory->data() + half, half);
    }
    unsigned char *base = kept->memory->data();
    return {base, base + kept->walk.half_bytes(), kept->walk};
}
