// small_copy_experiment: why fast_copy's masked short path (copy_avx512bw)
// loses to plain moves when the data is not in the cache. Replays the small
// copy mixes with memcpy, the two AVX-512 variants and moves that isolate
// the masked load, the masked store and the 64-byte span, in the suite's
// cache-state pools, each walked in four shapes (walk_shapes.h).
// Takes the Google Benchmark options, --huge_pages, --cache_sizes=L1,L2,LLC
// and --distribution=PATH (repeatable; replaces the default logging and
// service-2 mixes). Needs AVX-512BW: elsewhere it says so and exits with 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/experiments/experiment_routines.h"
#include "bench/experiments/register_small_copies.h"
#include "bench/memory/huge_pages_option.h"
#include "bench/suite_options_help.h"
#include "bench/suite_output_file.h"
#include "bench/workloads/workload_options.h"
#include "bench/workloads/workload_pool_sizes.h"
#include "copylib/copylib.h"
#include "copylib/variant_names.h"
#include "files/standard_output.h"
#include "measure/resources/resource_refusal.h"

namespace {

// The small mixes on which the masked path loses in cold pools.
std::vector<std::string> distribution_paths(const WorkloadOptions &options)
{
    if (!options.distribution_paths.empty()) return options.distribution_paths;
    const std::string shipped = SMALL_COPY_DISTRIBUTIONS;
    return {shipped + "/logging.csv", shipped + "/service-2.csv"};
}

bool read_distributions(const WorkloadOptions &options, std::vector<SizeDistribution> &distributions)
{
    for (const std::string &path : distribution_paths(options)) {
        DistributionReading reading = read_size_distribution(path);
        if (!reading.ok()) {
            std::fprintf(stderr, "distribution %s\n", reading.fault.c_str());
            return false;
        }
        distributions.push_back(std::move(reading.distribution));
    }
    return true;
}

// Binds fast_copy, which sets the non-temporal threshold the variants read.
void bind_fast_copy()
{
    unsigned char source = 0;
    unsigned char destination = 0;
    fast_copy(&destination, &source, 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Memory or a thread refused: one line that names it, and exit status 1.
    end_on_resource_refusal("small_copy_experiment");
    print_own_options_if_help_asked(argc, argv, "small_copy_experiment");
    benchmark::Initialize(&argc, argv);
    use_huge_pages_if_asked(argc, argv);
    const WorkloadOptions options = take_workload_options(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string why;
    if (!write_results_beside_target(why)) {
        std::fprintf(stderr, "small_copy_experiment: %s\n", why.c_str());
        return 1;
    }
    if (instruction_set_level() < small_copy_experiment_level) {
        std::fprintf(stderr, "small_copy_experiment needs AVX-512BW (instruction-set level %d); this processor "
                             "reaches level %d\n",
                     small_copy_experiment_level, static_cast<int>(instruction_set_level()));
        return 1;
    }
    const std::optional<PoolSizes> pools = workload_pool_sizes(options);
    std::vector<SizeDistribution> distributions;
    if (!pools || !read_distributions(options, distributions)) return 1;
    bind_fast_copy();
    for (const PoolLevel level : pool_levels) {
        benchmark::AddCustomContext("pool_" + std::string(pool_level_name(level)), std::to_string(pools->of(level)));
    }
    benchmark::AddCustomContext("fast_copy_variant", copy_routine_name(get_fast_copy_target()));
    register_small_copies(experiment_routines(), distributions, *pools);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The results file replaces the one of before only once the run is over
    // and its report reached standard output.
    if (standard_output_status("small_copy_experiment") != 0) return 1;
    if (!put_results_in_place(why)) {
        std::fprintf(stderr, "small_copy_experiment: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
