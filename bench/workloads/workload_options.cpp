/*
 * Matches each argument against two prefixes and keeps the text after the equals sign, unparsed;
 * take_arguments drops the matches from argv.
 */
#include "bench/workloads/workload_options.h"

#include <string_view>

namespace {

constexpr std::string_view distribution_option = "--distribution=";
constexpr std::string_view cache_sizes_option = "--cache_sizes=";

// Records the argument when it is one of ours.
bool take(std::string_view argument, WorkloadOptions &options)
{
    if (argument.starts_with(distribution_option)) {
        // Repeats add up here, in command-line order.
        options.distribution_paths.emplace_back(argument.substr(distribution_option.size()));
        return true;
    }
    if (argument.starts_with(cache_sizes_option)) {
        // A later value replaces an earlier one, and an empty value still counts as given.
        options.cache_sizes = std::string(argument.substr(cache_sizes_option.size()));
        return true;
    }
    return false;
}

} // namespace

WorkloadOptions take_workload_options(int &argc, char **argv)
{
    WorkloadOptions options;
    take_arguments(argc, argv, [&options](std::string_view argument) { return take(argument, options); });
    return options;
}
