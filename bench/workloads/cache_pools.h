// The four cache states a pool benchmark runs in, and the footprint of the
// pool for each: half of the first-level, second-level and outermost data
// cache, and "cold", at least twice the outermost and at least 1 GiB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class PoolLevel { l1, l2, llc, cold };
inline constexpr std::array<PoolLevel, 4> pool_levels{PoolLevel::l1, PoolLevel::l2, PoolLevel::llc, PoolLevel::cold};

// "L1", "L2", "LLC", "cold": the names in the benchmarks' names.
std::string_view pool_level_name(PoolLevel level);

inline constexpr std::uint64_t smallest_cold_pool = std::uint64_t{1} << 30;

struct CacheSizes {
    std::uint64_t first;     // 0: unknown
    std::uint64_t second;    // 0: unknown
    std::uint64_t outermost; // 0: unknown
};

struct PoolSizes {
    std::array<std::uint64_t, 4> bytes; // by level; 0: no pool, its cache is unknown
    std::string source;                 // where the cache sizes came from

    std::uint64_t of(PoolLevel level) const { return bytes[static_cast<std::size_t>(level)]; }
};

PoolSizes pool_sizes(const CacheSizes &caches, std::string source);

// "48K,1M,32M": three sizes in bytes, each a byte count of the shared
// spelling (an optional K, M or G suffix, either case, binary multiples) and
// none zero, none smaller than the one before. nullopt for anything else, with the reason in *why when given.
std::optional<CacheSizes> parse_cache_sizes(std::string_view text, std::string *why = nullptr);
