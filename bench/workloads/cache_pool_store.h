// The pools the benchmarks of one process share: each is allocated and
// written in full when the first benchmark at its level runs, and kept until
// the process ends, so that a GiB's first touch is paid once, and never by a
// run whose filter leaves the level out.
#pragma once

#include <cstdint>

#include "bench/workloads/cache_pools.h"
#include "bench/workloads/pool_walk.h"

struct CachePool {
    unsigned char *destinations; // the first half
    const unsigned char *sources; // the second half, filled with a pattern
    PoolWalk &walk; // carried from one benchmark to the next, so that a cold pool stays cold
};

// The pool of the level, `bytes` in size; later calls for the level return
// the same pool.
CachePool cache_pool(PoolLevel level, std::uint64_t bytes);
