// The size distributions the suite replays: those shipped in
// bench/distributions/ and those given with --distribution=PATH.
#pragma once

#include <optional>
#include <vector>

#include "bench/workloads/size_distribution.h"
#include "bench/workloads/workload_options.h"

// In name order for the shipped ones, then in the options' order; each is
// also stated in the context. nullopt, with every fault on standard error,
// when a file cannot be read or two distributions share a name.
std::optional<std::vector<SizeDistribution>> workload_distributions(const WorkloadOptions &options);
