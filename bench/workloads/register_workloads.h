// The workload families: ROUTINE/distribution:NAME/pool:LEVEL replays calls
// drawn from a size distribution, ROUTINE/size:N/pool:LEVEL copies one size,
// each in the four cache-state pools.
#pragma once

#include <vector>

#include "bench/copy_routines.h"
#include "bench/workloads/workload_options.h"

// Reads the shipped distributions and those the options name, works out the
// pool sizes, states both in the context and registers the benchmarks.
// false, with the fault on standard error, when a distribution or the cache
// sizes cannot be read.
bool register_workloads(const std::vector<CopyRoutine> &routines, const WorkloadOptions &options);
