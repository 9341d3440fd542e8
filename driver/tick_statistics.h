#pragma once

#include <cstdint>
#include <limits>
#include <string>

// What the timing stage keeps across runs: nothing per run.
struct TickStatistics {
    std::int64_t minimum = std::numeric_limits<std::int64_t>::max();
    std::int64_t sum = 0;      // ticks of the accepted runs
    std::int64_t accepted = 0; // runs that entered the mean
};

// The signed difference of two time-stamp readings (wraps, never overflows).
inline std::int64_t tick_difference(std::uint64_t start, std::uint64_t end)
{
    return static_cast<std::int64_t>(end - start);
}

// 16 x value as a left shift by 4 that wraps as the 64-bit register does.
inline std::int64_t sixteen_times(std::int64_t value)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 4);
}

// Feeds one run's ticks: run 0 only sets the minimum; a later run enters the
// mean when it took fewer than 16 times the minimum, itself included. Inline:
// it runs between timed calls.
inline void record_run(TickStatistics &statistics, std::int64_t run_index, std::int64_t ticks)
{
    if (ticks < statistics.minimum) {
        statistics.minimum = ticks;
    }
    if (ticks < sixteen_times(statistics.minimum) && run_index > 0) {
        // Wraps rather than overflows, as the 64-bit register does.
        statistics.sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(statistics.sum) +
                                                   static_cast<std::uint64_t>(ticks));
        statistics.accepted += 1;
    }
}

// "Bytes/Cycle: <min> Min <mean> Mean\n". A rate that is not a number prints
// as "nan" (no accepted run: the mean has no value) and an infinite one as
// "inf", the same on every C runtime.
std::string rate_line(std::int64_t count, const TickStatistics &statistics);
