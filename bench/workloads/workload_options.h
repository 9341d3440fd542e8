// The suite's own options for the workload families:
//   --distribution=PATH     (repeatable) a size distribution besides the shipped ones
//   --cache_sizes=L1,L2,LLC the cache sizes the pools follow, instead of copylib's
#pragma once

#include <optional>
#include <string>
#include <vector>

struct WorkloadOptions {
    std::vector<std::string> distribution_paths;
    std::optional<std::string> cache_sizes;
};

// Takes the options out of argv, leaving the rest in order.
WorkloadOptions take_workload_options(int &argc, char **argv);
