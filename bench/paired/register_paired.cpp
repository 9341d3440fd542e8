/*
 * Registers one paired benchmark for each count and offset pair, with the whole set of routines
 * bound to it.
 */
#include "bench/paired/register_paired.h"

#include <benchmark/benchmark.h>

#include "bench/offsets/copy_cases.h"
#include "bench/paired/paired_routines.h"
#include "bench/paired/time_paired.h"

void register_paired_copies(const std::vector<CopyRoutine> &routines)
{
    const std::vector<CopyRoutine> paired = paired_routines(routines);
    if (paired.empty()) return;
    for (const std::uint64_t count : copy_counts()) {
        for (const OffsetPair &offsets : offset_pairs()) {
            const CopyCase copy_case{count, offsets};
            // The name is the same each time, so the arguments tell the benchmarks apart. One
            // iteration is enough, as time_paired runs its trials inside it.
            benchmark::RegisterBenchmark("paired", time_paired, paired, copy_case)
                ->Args({static_cast<std::int64_t>(count), static_cast<std::int64_t>(offsets.destination),
                        static_cast<std::int64_t>(offsets.source)})
                ->ArgNames({"size", "dst", "src"})
                ->Iterations(1)
                ->Repetitions(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}
