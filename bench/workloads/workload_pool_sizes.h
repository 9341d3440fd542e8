// The pool sizes of a run: from --cache_sizes when given, else from the
// cache sizes copylib finds.
#pragma once

#include <optional>

#include "bench/workloads/cache_pools.h"
#include "bench/workloads/workload_options.h"

// nullopt, with the fault on standard error, when --cache_sizes cannot be read.
std::optional<PoolSizes> workload_pool_sizes(const WorkloadOptions &options);
