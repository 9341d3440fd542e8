/*
 * Turns the --cache_sizes option, or the detected cache sizes when it is absent, into pool sizes.
 * Only sizes given by the option are weighed against memory: pools_bytes sums what the pools take,
 * allocatable_bytes bounds what the process can have, and a sum above the bound ends in nullopt.
 */
#include "bench/workloads/workload_pool_sizes.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

#include "bench/workloads/pool_walk.h"
#include "copylib/copylib.h"

std::optional<PoolSizes> workload_pool_sizes(const WorkloadOptions &options)
{
    if (!options.cache_sizes) {
        return pool_sizes({data_cache_size(1), data_cache_size(2), data_cache_size(0)},
                          "copylib's data_cache_size (levels 1, 2 and the outermost)");
    }
    std::string why;
    const std::optional<CacheSizes> given = parse_cache_sizes(*options.cache_sizes, &why);
    if (!given) {
        std::fprintf(stderr,
                     "--cache_sizes=%s: expected three sizes L1,L2,LLC in bytes, none zero, each with an "
                     "optional K, M or G suffix, e.g. --cache_sizes=48K,1M,32M (%s)\n",
                     options.cache_sizes->c_str(), why.c_str());
        return std::nullopt;
    }
    PoolSizes pools = pool_sizes(*given, "--cache_sizes=" + *options.cache_sizes);
    // Refused before the run rather than at its first pool: every pool is
    // kept once made, so together they must fit.
    const std::uint64_t needed = pools_bytes(pools);
    const std::uint64_t room = allocatable_bytes();
    if (needed > room) {
        std::fprintf(stderr,
                     "--cache_sizes=%s: the pools would take %llu bytes (two halves per level, the cold pool twice "
                     "the LLC), more than the %llu bytes this process may allocate\n",
                     options.cache_sizes->c_str(), static_cast<unsigned long long>(needed),
                     static_cast<unsigned long long>(room));
        return std::nullopt;
    }
    return pools;
}

std::uint64_t pools_bytes(const PoolSizes &pools)
{
    std::uint64_t total = 0;
    for (const PoolLevel level : pool_levels) {
        const std::uint64_t bytes = 2 * pool_half_bytes(pools.of(level));
        // Compares with the space left below the maximum before adding, since an unsigned sum
        // would wrap to a small number and pass the caller's check. With total 10 below the
        // maximum, 11 more bytes give the maximum itself.
        total = bytes > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                          : total + bytes;
    }
    return total;
}

std::uint64_t allocatable_bytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell; room then starts at the largest value, so that only
    // the address-space limit can lower it.
    std::uint64_t room = pages > 0 && page_size > 0
                             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size)
                             : std::numeric_limits<std::uint64_t>::max();
    rlimit limit {};
    // The soft limit is the one enforced, and the smaller bound wins: 8 GiB of memory under a 2
    // GiB limit gives 2 GiB.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        room = std::min<std::uint64_t>(room, limit.rlim_cur);
    }
    return room;
}
