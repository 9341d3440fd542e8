/*
 * Collects the paths given with the compare family's own option while take_arguments walks argv.
 */
#include "bench/compare/compare_options.h"

#include <string_view>

#include "bench/workloads/workload_options.h"

namespace {

constexpr std::string_view distribution_option = "--compare_distribution=";

} // namespace

const char *const compare_options_help =
    "  --compare_distribution=PATH replay another compare-size distribution besides the shipped ones (repeatable)\n";

CompareOptions take_compare_options(int &argc, char **argv)
{
    CompareOptions options;
    take_arguments(argc, argv, [&options](std::string_view argument) {
        // False marks the argument as not ours, so that it stays in argv for the other parsers.
        if (!argument.starts_with(distribution_option)) return false;
        options.distribution_paths.emplace_back(argument.substr(distribution_option.size()));
        return true;
    });
    return options;
}
