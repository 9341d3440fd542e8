#include "bench/workloads/cache_pools.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace {

std::optional<std::uint64_t> parse_byte_count(std::string_view text)
{
    unsigned shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K': shift = 10; break;
        case 'M': shift = 20; break;
        case 'G': shift = 30; break;
        default: break;
        }
    }
    if (shift != 0) text.remove_suffix(1);
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value == 0 ||
        value > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
        return std::nullopt;
    }
    return value << shift;
}

} // namespace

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
    const std::uint64_t twice_outermost = caches.outermost > largest / 2 ? largest : 2 * caches.outermost;
    return {{caches.first / 2, caches.second / 2, caches.outermost / 2, std::max(smallest_cold_pool, twice_outermost)},
            std::move(source)};
}

std::optional<CacheSizes> parse_cache_sizes(std::string_view text)
{
    std::vector<std::uint64_t> sizes;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<std::uint64_t> size = parse_byte_count(text.substr(0, comma));
        if (!size) return std::nullopt;
        sizes.push_back(*size);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (sizes.size() != 3) return std::nullopt;
    return CacheSizes{sizes[0], sizes[1], sizes[2]};
}
