// The size distributions the suite replays: those shipped in
// bench/distributions/ and those given with --distribution=PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench/workloads/size_distribution.h"
#include "bench/workloads/workload_options.h"

// In name order for the shipped ones, then in the options' order; each is
// also stated in the context. nullopt, with every fault on standard error,
// when a file cannot be read or two distributions share a name.
std::optional<std::vector<SizeDistribution>> workload_distributions(const WorkloadOptions &options);

// The distributions of one family (copies, moves, fills): where its shipped
// files are and how its context keys and faults begin.
struct DistributionFamily {
    std::string folder;         // its .csv files, in name order
    std::string context_prefix; // "distribution_": distribution_storage states storage's file
    std::string fault_prefix;   // "distribution": "distribution PATH: is empty"
};

// The family's shipped distributions, then the files at `paths`, as
// workload_distributions reads the copy family's; the names are the
// family's own (a move distribution may share a copy one's name).
std::optional<std::vector<SizeDistribution>> family_distributions(const DistributionFamily &family,
                                                                  const std::vector<std::string> &paths);
