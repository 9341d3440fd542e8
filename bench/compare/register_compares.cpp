/*
 * Reads the distributions, binds copylib's compare routines and registers a benchmark for each
 * combination of routine, size or distribution, and place or pool. Everything that can be refused
 * is checked before the first registration, so a false return leaves no compare benchmark behind.
 * The two families differ in their routines and shipped distributions but pass through the same
 * registering code, while a user's distributions join both.
 */
#include "bench/compare/register_compares.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/compare/compare_distribution.h"
#include "bench/compare/time_compares.h"
#include "bench/workloads/pool_registration.h"
#include "bench/workloads/workload_pool_sizes.h"
#include "copylib/compare/compare_names.h"
#include "copylib/copylib.h"

namespace {

// Binds fast_compare and fast_differ before anything is timed or named, and
// states in the context what they were bound to.
void bind_compares()
{
    // One-byte compares are enough to have the routines chosen; DoNotOptimize keeps the calls,
    // whose results nobody uses, from being removed.
    const unsigned char bytes[2] = {0, 0};
    benchmark::DoNotOptimize(fast_compare(bytes, bytes + 1, 1));
    benchmark::DoNotOptimize(fast_differ(bytes, bytes + 1, 1));
    benchmark::AddCustomContext("copylib_fast_compare_routine", compare_routine_name(get_fast_compare_target()));
    benchmark::AddCustomContext("copylib_fast_differ_routine", compare_routine_name(get_fast_differ_target()));
}

// Short blocks one by one around the widths' boundaries, then longer ones.
constexpr std::uint32_t fixed_counts[] = {1,  2,   4,   7,   8,   15,   16,   24,    31,    32,     33,
                                          48, 63,  64,  65,  100, 128,  129,  200,   256,   512,    1000,
                                          4096, 16384, 65536, 1u << 20};

// What is registered together: routines that make the same promise, and the distributions they
// replay. The routines' positions matter, since pair_of takes the first two by index.
struct Family {
    std::vector<CompareRoutine> routines; // copylib's first, the C library's second
    std::vector<CompareDistribution> distributions;
};

ComparePair pair_of(const Family &family)
{
    // Gives names such as fast_compare_vs_memcmp.
    return {family.routines[0].name + "_vs_" + family.routines[1].name, family.routines[0], family.routines[1]};
}

// Registers three benchmarks for each count and place: the two routines alone, then the pair. At a
// count of 1 the places first, middle and last all mean byte 0, yet each keeps its own name.
void register_fixed_sizes(const std::vector<Family> &families)
{
    for (const Family &family : families) {
        const ComparePair pair = pair_of(family);
        for (const std::uint32_t count : fixed_counts) {
            for (const DifferencePlace place : difference_places) {
                const std::string name =
                    "/size:" + std::to_string(count) + "/" + difference_place_name(place);
                const CompareCase compare_case{count, place};
                for (const CompareRoutine &routine : family.routines) {
                    // The benchmark library keeps its own copies of the arguments, so the locals
                    // of this loop may go out of scope before the benchmarks run.
                    benchmark::RegisterBenchmark((routine.name + name).c_str(), time_compare, routine, compare_case);
                }
                benchmark::RegisterBenchmark((pair.name + name).c_str(), time_compare_pair, pair, compare_case);
            }
        }
    }
}

// Grouped by distribution, then pool, then routine, the pair last.
void register_pools(const std::vector<Family> &families, const PoolSizes &pools)
{
    for (const Family &family : families) {
        const ComparePair pair = pair_of(family);
        for (const CompareDistribution &distribution : family.distributions) {
            // Drawn once for a distribution and shared by pointer, so that the routines replay
            // identical calls at each level without a copy of the 65536 calls for each benchmark.
            auto calls = std::make_shared<const std::vector<CompareCall>>(
                draw_compare_sequence(distribution, compare_sequence_length, compare_sequence_seed));
            for (const PoolLevel level : pool_levels) {
                // A level whose size is 0 is left out.
                if (pools.of(level) == 0) continue;
                const std::string name =
                    "/distribution:" + distribution.name + "/pool:" + std::string(pool_level_name(level));
                // The largest room comes from the distribution, not from the calls drawn, so the
                // pool has room for its largest size even if the sequence happens to lack it.
                const ComparePoolCalls work{calls, level, pools.of(level), largest_compare_room(distribution)};
                for (const CompareRoutine &routine : family.routines) {
                    benchmark::RegisterBenchmark((routine.name + name).c_str(), time_compare_calls, routine, work);
                }
                benchmark::RegisterBenchmark((pair.name + name).c_str(), time_compare_pair_calls, pair, work);
            }
        }
    }
}

// The shipped files whose names start with `prefix`, in name order.
std::vector<std::string> shipped_files(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception; register_compares then reports that no files were found.
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".csv" && name.starts_with(prefix)) paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting keeps the order of the benchmarks the same from run
    // to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Every file read, each stated in the context; false after reporting every
// fault.
bool read_distributions(const std::vector<std::string> &paths, std::vector<CompareDistribution> &distributions,
                        std::vector<std::string> &names)
{
    bool all = true;
    for (const std::string &path : paths) {
        CompareDistributionReading reading = read_compare_distribution(path);
        // `names` is carried over from call to call, so a user's file is also checked against the
        // shipped names of both families.
        if (reading.ok() && std::find(names.begin(), names.end(), reading.distribution.name) != names.end()) {
            // Two files of one name would register the same benchmarks twice.
            reading.fault = "compare distribution " + path + ": another distribution is already named " +
                            reading.distribution.name;
        }
        if (!reading.ok()) {
            std::fprintf(stderr, "copy_suite: %s\n", reading.fault.c_str());
            all = false;
            // Goes on to the next file, so that one run shows all the faults.
            continue;
        }
        names.push_back(reading.distribution.name);
        benchmark::AddCustomContext("compare_distribution_" + reading.distribution.name, path);
        distributions.push_back(std::move(reading.distribution));
    }
    return all;
}

} // namespace

bool register_compares(const WorkloadOptions &workload_options, const CompareOptions &options)
{
    const std::optional<PoolSizes> pools = workload_pool_sizes(workload_options);
    // Without pool sizes nothing is read or registered.
    if (!pools) return false;
    const std::string shipped = std::string(COPY_SUITE_DISTRIBUTIONS) + "/compare";
    const std::vector<std::string> order_files = shipped_files(shipped, "memcmp-");
    const std::vector<std::string> difference_files = shipped_files(shipped, "bcmp-");
    // Both prefixes must match something: a family without shipped files counts as a broken
    // installation, not as an empty family.
    if (order_files.empty() || difference_files.empty()) {
        std::fprintf(stderr, "copy_suite: no shipped compare distributions in %s\n", shipped.c_str());
        return false;
    }
    std::vector<CompareDistribution> order_distributions, difference_distributions, own;
    std::vector<std::string> names;
    bool read = read_distributions(order_files, order_distributions, names);
    // The call stands left of && so that it runs, and reports its faults, even when an earlier
    // group failed.
    read = read_distributions(difference_files, difference_distributions, names) && read;
    read = read_distributions(options.distribution_paths, own, names) && read;
    if (!read) return false;
    // The user's files are read once and copied into both families; reading them again would trip
    // the check for repeated names.
    order_distributions.insert(order_distributions.end(), own.begin(), own.end());
    difference_distributions.insert(difference_distributions.end(), own.begin(), own.end());

    // Has to come before the families are built, since order_routines and difference_routines take
    // their labels from the bound targets.
    bind_compares();
    const std::vector<Family> families{{order_routines(), order_distributions},
                                       {difference_routines(), difference_distributions}};
    register_fixed_sizes(families);
    register_pools(families, *pools);
    return true;
}
