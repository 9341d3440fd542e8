// copy_suite: every copy routine side by side, 1 byte to 256 MiB, aligned and
// misaligned. Takes the Google Benchmark options (--benchmark_filter,
// --benchmark_repetitions, --benchmark_out=FILE --benchmark_out_format=json, ...).
// --huge_pages backs every block with transparent huge pages.
// Also copy-size distributions replayed, and fixed sizes copied, in pools
// sized to each cache level; its own options --distribution=PATH and
// --cache_sizes=L1,L2,LLC shape them. A canary read through the run says
// whether the machine's speed moved (the context entry `canary`).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>

#include "bench/memory/copy_blocks.h"
#include "bench/copy_routines.h"
#include "bench/compare/register_compares.h"
#include "bench/memory/huge_pages_option.h"
#include "bench/move_set/register_move_set.h"
#include "bench/offsets/register_copies.h"
#include "bench/paired/register_paired.h"
#include "bench/workloads/register_workloads.h"
#include "bench/suite_canary.h"
#include "bench/suite_context.h"
#include "bench/suite_options_help.h"
#include "bench/suite_output_file.h"
#include "bench/threads/thread_copies.h"
#include "copylib/copylib.h"
#include "measure/resources/resource_refusal.h"

namespace {

// Binds fast_copy (and so sets the non-temporal threshold the variants read
// when called directly) before anything is timed or named.
void bind_fast_copy()
{
    unsigned char source = 0;
    unsigned char destination = 0;
    fast_copy(&destination, &source, 1);
}

int run(int argc, char **argv)
{
    print_own_options_if_help_asked(argc, argv, "copy_suite",
                                    (std::string(move_set_options_help) + compare_options_help).c_str());
    benchmark::Initialize(&argc, argv);
    use_huge_pages_if_asked(argc, argv);
    const WorkloadOptions workload_options = take_workload_options(argc, argv);
    const MoveSetOptions move_set_options = take_move_set_options(argc, argv);
    const CompareOptions compare_options = take_compare_options(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string why;
    if (!write_results_beside_target(why)) {
        std::fprintf(stderr, "copy_suite: %s\n", why.c_str());
        return 1;
    }
    bind_fast_copy();
    const std::vector<CopyRoutine> routines = copy_routines();
    add_suite_context(routines);
    register_copies(routines);
    register_paired_copies(routines);
    register_thread_copies(routines);
    if (!register_workloads(routines, workload_options)) return 1;
    if (!register_move_set(workload_options, move_set_options)) return 1;
    if (!register_compares(workload_options, compare_options)) return 1;
    const std::string unwritten = run_benchmarks_with_canary();
    benchmark::Shutdown();
    release_blocks();
    release_thread_copies();
    if (!unwritten.empty() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // The results file of a run whose report was cut short replaces nothing.
        std::fprintf(stderr, "copy_suite: the results could not be written to %s\n",
                     unwritten.empty() ? "standard output" : unwritten.c_str());
        return 1;
    }
    if (!put_results_in_place(why)) {
        std::fprintf(stderr, "copy_suite: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Memory or a thread refused, wherever in the run: one line and exit
    // status 1, the results file of before left as it was.
    end_on_resource_refusal("copy_suite");
    try {
        return run(argc, argv);
    } catch (...) {
        std::fprintf(stderr, "%s\n", resource_failure_line("copy_suite", std::current_exception()).c_str());
        return 1;
    }
}
