/*
 * Times a fixed number of repeated copies, and finds how many are needed for a timing to last a
 * given while by running time_copies under a steady clock.
 */
#include "bench/paired/copy_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "driver/read_timestamp.h"

namespace {

constexpr std::uint64_t largest_copies = std::uint64_t{1} << 24;

double seconds_of(CopyFunction copy, const CopyTiming &timing)
{
    using clock = std::chrono::steady_clock;
    // Measured by a clock, since the target is in seconds and time_copies returns ticks, which are
    // dropped here.
    const clock::time_point start = clock::now();
    time_copies(copy, timing);
    return std::chrono::duration<double>(clock::now() - start).count();
}

} // namespace

TimingLength copies_per_timing(CopyFunction copy, const CopyTiming &timing, double target_seconds)
{
    CopyTiming trial = timing;
    double seconds = 0;
    // If one copy takes 30 microseconds and the target is 100, the counts 1, 2 and 4 are tried and
    // 4 is kept. At the cap the time may still be short of the target.
    for (trial.copies = 1;; trial.copies *= 2) {
        seconds = std::min({seconds_of(copy, trial), seconds_of(copy, trial), seconds_of(copy, trial)});
        if (seconds >= target_seconds || trial.copies >= largest_copies) break;
    }
    return {trial.copies, seconds};
}

double time_copies(CopyFunction copy, const CopyTiming &timing)
{
    // Opaque to the compiler: the calls can be neither inlined nor dropped.
    benchmark::DoNotOptimize(copy);
    const std::uint64_t start = read_timestamp();
    for (std::uint64_t done = 0; done < timing.copies; ++done) {
        benchmark::DoNotOptimize(copy(timing.destination, timing.source, timing.count));
        benchmark::ClobberMemory();
    }
    return static_cast<double>(read_timestamp() - start);
}
