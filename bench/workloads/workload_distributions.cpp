/*
 * Builds one list of size distributions from a folder's files and the paths given by the user,
 * reading each and turning a repeated name into a fault. A fault does not end the loop, so one run
 * reports every bad file before the whole result becomes nullopt. Each accepted distribution is
 * stated in the benchmark context as it is read. The copy family goes through the same path and
 * then adds a line on how its calls are drawn.
 */
#include "bench/workloads/workload_distributions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "bench/workloads/copy_sequence.h"

namespace {

// The shipped files, by name. A build tree whose sources have gone runs
// without them, and says so.
std::vector<std::string> shipped_paths(const std::string &folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    // With the error_code a folder that cannot be opened gives an end iterator instead of an
    // exception, so the loop is skipped and the list stays empty.
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".csv") paths.push_back(entry.path().string());
    }
    if (error) {
        std::fprintf(stderr, "no shipped distributions: %s: %s\n", folder.c_str(), error.message().c_str());
    }
    // Directory iteration has no specified order; sorting keeps the order the same from run to
    // run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The index is the size, and the probabilities sum to 1, so no division is needed: {0.5, 0, 0.5}
// gives 0 + 0 + 1.0 = 1.0.
double mean_size(const SizeDistribution &distribution)
{
    double mean = 0;
    for (std::size_t size = 0; size < distribution.probabilities.size(); ++size) {
        mean += static_cast<double>(size) * distribution.probabilities[size];
    }
    return mean;
}

void add_distribution_context(const std::string &prefix, const SizeDistribution &distribution,
                              const std::string &path)
{
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.1f", mean_size(distribution));
    // The last size is one less than the number of entries: three probabilities are stated as
    // sizes 0 to 2.
    benchmark::AddCustomContext(prefix + distribution.name,
                                path + ": sizes 0 to " + std::to_string(distribution.probabilities.size() - 1) +
                                    ", mean " + mean + " bytes");
}

} // namespace

std::optional<std::vector<SizeDistribution>> family_distributions(const DistributionFamily &family,
                                                                  const std::vector<std::string> &given_paths)
{
    std::vector<std::string> paths = shipped_paths(family.folder);
    paths.insert(paths.end(), given_paths.begin(), given_paths.end());
    std::vector<SizeDistribution> distributions;
    std::set<std::string> names;
    bool all_read = true;
    for (const std::string &path : paths) {
        DistributionReading reading = read_size_distribution(path);
        // Only a file that was read claims its name. The first holder keeps it, so a given file
        // that repeats a shipped name is the one at fault.
        if (reading.ok() && !names.insert(reading.distribution.name).second) {
            reading.fault = path + ": another distribution is already named " + reading.distribution.name;
        }
        if (!reading.ok()) {
            std::fprintf(stderr, "%s %s\n", family.fault_prefix.c_str(), reading.fault.c_str());
            all_read = false;
            continue;
        }
        // Must come before the move below, which empties the name and probabilities it reads.
        add_distribution_context(family.context_prefix, reading.distribution, path);
        distributions.push_back(std::move(reading.distribution));
    }
    // No files at all is not a failure: the caller then gets an empty list, not nullopt.
    if (!all_read) return std::nullopt;
    return distributions;
}

std::optional<std::vector<SizeDistribution>> workload_distributions(const WorkloadOptions &options)
{
    std::optional<std::vector<SizeDistribution>> distributions =
        family_distributions({COPY_SUITE_DISTRIBUTIONS, "distribution_", "distribution"}, options.distribution_paths);
    if (!distributions) return std::nullopt;
    benchmark::AddCustomContext("copy_sequence", std::to_string(copy_sequence_length) +
                                                     " calls per iteration, sizes drawn from the distribution "
                                                     "and source and destination offsets (0 to 63) drawn "
                                                     "uniformly, seed " +
                                                     std::to_string(copy_sequence_seed));
    return distributions;
}
