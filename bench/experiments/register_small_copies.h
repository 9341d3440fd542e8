// The experiment's benchmarks: ROUTINE/distribution:NAME/pool:LEVEL/walk:SHAPE,
// grouped by distribution, walk shape and pool, so that the routines of one
// case are registered side by side.
#pragma once

#include <vector>

#include "bench/experiments/time_small_copies.h"
#include "bench/workloads/cache_pools.h"
#include "bench/workloads/size_distribution.h"

void register_small_copies(const std::vector<ExperimentRoutine> &routines,
                           const std::vector<SizeDistribution> &distributions, const PoolSizes &pools);
