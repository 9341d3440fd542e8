/*
 * Adds name and value strings to the harness's context: the tick rate from a short timed sleep,
 * the library's facts from its query functions, and the reasons of routines that cannot run here.
 * The entry point takes these in turn, so each call to it blocks for at least a tenth of a second.
 */
#include "bench/suite_context.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "copylib/copylib.h"
#include "copylib/variant_names.h"
#include "driver/read_timestamp.h"

namespace {

// Ticks over a tenth of a second of the steady clock: enough to turn a
// bytes-per-tick figure into bytes per second, or back, by hand.
double measure_ticks_per_second()
{
    using clock = std::chrono::steady_clock;
    const clock::time_point start_time = clock::now();
    const std::uint64_t start_ticks = read_timestamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::uint64_t ticks = read_timestamp() - start_ticks;
    const std::chrono::duration<double> elapsed = clock::now() - start_time;
    // Divides by the time that really passed, not the nominal 100 ms, since a sleep may overrun:
    // 250,000,000 ticks over 0.125 s give 2,000,000,000 per second.
    return static_cast<double>(ticks) / elapsed.count();
}

void add_copylib_facts()
{
    benchmark::AddCustomContext("copylib_instruction_set_level", std::to_string(instruction_set_level()));
    benchmark::AddCustomContext("copylib_fast_copy_variant", copy_routine_name(get_fast_copy_target()));
    for (std::uint32_t level = 1; level <= 4; ++level) {
        benchmark::AddCustomContext("copylib_data_cache_size_" + std::to_string(level),
                                    std::to_string(data_cache_size(level)));
    }
    benchmark::AddCustomContext("copylib_nontemporal_threshold", std::to_string(get_nontemporal_threshold()));
}

void report_skipped(const std::vector<CopyRoutine> &routines)
{
    for (const CopyRoutine &routine : routines) {
        // A routine that can run leaves no entry; the name is part of the key, so that several
        // skipped routines stay apart.
        if (routine.runs_on_this_processor()) continue;
        benchmark::AddCustomContext("skipped_" + routine.name, routine.unavailable);
        std::fprintf(stderr, "skipping %s: %s\n", routine.name.c_str(), routine.unavailable.c_str());
    }
}

} // namespace

void add_suite_context(const std::vector<CopyRoutine> &routines)
{
    benchmark::AddCustomContext("bytes_per_tick",
                                "bytes per tick of the time-stamp counter, which runs at a fixed rate: "
                                "a tick is not a core cycle");
    benchmark::AddCustomContext("ticks_per_second", std::to_string(measure_ticks_per_second()));
    add_copylib_facts();
    report_skipped(routines);
}
