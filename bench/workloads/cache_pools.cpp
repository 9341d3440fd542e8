/*
 * Turns a text of three cache sizes into numbers, and cache sizes into the footprint of the pool
 * for each level. parse_cache_sizes checks count and order; pool_sizes checks nothing and takes
 * unknown sizes as 0. The footprints are indexed by PoolLevel, so their order must follow the
 * enum.
 */
#include "bench/workloads/cache_pools.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "copylib/settings/byte_count_text.h"

std::string_view pool_level_name(PoolLevel level)
{
    switch (level) {
    case PoolLevel::l1: return "L1";
    case PoolLevel::l2: return "L2";
    case PoolLevel::llc: return "LLC";
    case PoolLevel::cold: break;
    }
    return "cold";
}

PoolSizes pool_sizes(const CacheSizes &caches, std::string source)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    // Saturates where doubling would wrap to a small number. A 32 MiB cache doubles to 64 MiB,
    // which the 1 GiB minimum then replaces, as it does the 0 of an unknown cache.
    const std::uint64_t twice_outermost = caches.outermost > largest / 2 ? largest : 2 * caches.outermost;
    return {{caches.first / 2, caches.second / 2, caches.outermost / 2, std::max(smallest_cold_pool, twice_outermost)},
            std::move(source)};
}

std::optional<CacheSizes> parse_cache_sizes(std::string_view text, std::string *why)
{
    std::vector<std::uint64_t> sizes;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view field = text.substr(0, comma);
        const ByteCount size = parse_byte_count(field);
        if (size.verdict != ByteCountVerdict::accepted) {
            if (why) *why = "'" + std::string(field) + "' " + byte_count_verdict_phrase(size.verdict);
            return std::nullopt;
        }
        sizes.push_back(size.bytes);
        // Must come before the prefix is removed: npos + 1 wraps to 0, and the last field would be
        // read again without end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (sizes.size() != 3) {
        if (why) *why = std::to_string(sizes.size()) + (sizes.size() == 1 ? " size" : " sizes") + " given";
        return std::nullopt;
    }
    // A level holds the one inside it: larger sizes come later.
    if (sizes[1] < sizes[0] || sizes[2] < sizes[1]) {
        if (why) *why = "the sizes decrease; give them in the order L1, L2, LLC, each at least the one before";
        return std::nullopt;
    }
    return CacheSizes{sizes[0], sizes[1], sizes[2]};
}
