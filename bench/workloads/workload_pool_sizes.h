// The pool sizes of a run: from --cache_sizes when given, else from the
// cache sizes copylib finds.
#pragma once

#include <cstdint>
#include <optional>

#include "bench/workloads/cache_pools.h"
#include "bench/workloads/workload_options.h"

// nullopt, with the fault on standard error, when --cache_sizes cannot be
// read or its pools would not fit in what the process may allocate.
std::optional<PoolSizes> workload_pool_sizes(const WorkloadOptions &options);

// The bytes all the pools take together (saturating).
std::uint64_t pools_bytes(const PoolSizes &pools);

// The most the process could allocate: the machine's memory, or less under
// an address-space limit (ulimit -v).
std::uint64_t allocatable_bytes();
