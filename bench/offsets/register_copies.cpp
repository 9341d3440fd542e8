/*
 * Walks the grid of counts and offsets and registers a benchmark for each routine that can take
 * the case.
 */
#include "bench/offsets/register_copies.h"

#include <benchmark/benchmark.h>

#include "bench/offsets/copy_cases.h"
#include "bench/offsets/time_copy.h"

namespace {

void register_copy(const CopyRoutine &routine, const CopyCase &copy_case)
{
    // The arguments only label the benchmark, as in size:4096/dst:0/src:33; time_copy works from
    // the routine and case bound here, of which the library keeps copies.
    benchmark::RegisterBenchmark(routine.name.c_str(), time_copy, routine, copy_case)
        ->Args({static_cast<std::int64_t>(copy_case.count), static_cast<std::int64_t>(copy_case.offsets.destination),
                static_cast<std::int64_t>(copy_case.offsets.source)})
        ->ArgNames({"size", "dst", "src"});
}

} // namespace

void register_copies(const std::vector<CopyRoutine> &routines)
{
    for (const std::uint64_t count : copy_counts()) {
        for (const OffsetPair &offsets : offset_pairs()) {
            const CopyCase copy_case{count, offsets};
            for (const CopyRoutine &routine : routines) {
                if (routine.runs_on_this_processor() && routine.accepts(copy_case)) {
                    register_copy(routine, copy_case);
                }
            }
        }
    }
}
