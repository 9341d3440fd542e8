// The suite's own options for the workload families:
//   --distribution=PATH     (repeatable) a size distribution besides the shipped ones
//   --cache_sizes=L1,L2,LLC the cache sizes the pools follow, instead of copylib's
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WorkloadOptions {
    std::vector<std::string> distribution_paths;
    std::optional<std::string> cache_sizes;
};

// Takes the options out of argv, leaving the rest in order.
WorkloadOptions take_workload_options(int &argc, char **argv);

// Takes every argument for which take(argument) is true out of argv,
// leaving the rest in order: how each family's options are taken.
template <class Take>
void take_arguments(int &argc, char **argv, Take &&take)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (!take(std::string_view(argv[i]))) argv[kept++] = argv[i];
    }
    argc = kept;
}
