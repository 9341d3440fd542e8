/*
 * Chooses three cache sizes, the option's if present and copylib's otherwise, and passes them to
 * pool_sizes with a phrase saying where they came from.
 */
#include "bench/workloads/workload_pool_sizes.h"

#include <cstdio>
#include <string>

#include "copylib/copylib.h"

std::optional<PoolSizes> workload_pool_sizes(const WorkloadOptions &options)
{
    if (!options.cache_sizes) {
        // Level 0 asks for the outermost known cache, so a processor with only two levels repeats
        // its level 2 size here.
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
    return pool_sizes(*given, "--cache_sizes=" + *options.cache_sizes);
}
