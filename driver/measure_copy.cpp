#include "driver/measure_copy.h"

#include <cstdio>

#include "driver/read_timestamp.h"
#include "driver/tick_statistics.h"

void measure_copy(CopyFunction copy, void *destination, const void *source, std::int64_t count,
                  std::int64_t runs)
{
    // The compiler may not know which routine this is: it can then neither
    // inline the call nor drop it for its unused result.
    asm("" : "+r"(copy));
    TickStatistics statistics;
    for (std::int64_t run = 0; run < runs; ++run) {
        const std::uint64_t start = read_timestamp();
        copy(destination, source, static_cast<std::uint64_t>(count));
        const std::uint64_t end = read_timestamp();
        record_run(statistics, run, tick_difference(start, end));
    }
    std::fputs(rate_line(count, statistics).c_str(), stdout);
}
