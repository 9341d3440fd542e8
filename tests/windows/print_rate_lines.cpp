// Prints the report's rate line for statistics that no real run produces
// (no accepted run, a zero or negative tick count, the largest count).
// Built natively and for Windows: the native tests compare the two outputs,
// so that the Windows C runtime's way of printing an infinite or undefined
// value cannot reach the report.
#include <cstdint>
#include <cstdio>
#include <limits>

#include "driver/tick_statistics.h"

int main()
{
    struct Case {
        std::int64_t count;
        TickStatistics statistics;
    };
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {16384, {210, 2100, 9}},         // an ordinary measurement
        {16384, {2000, 0, 0}},           // no accepted run: the mean has no value
        {64, {0, 0, 1}},                 // zero ticks: both rates infinite
        {64, {-3, -30, 10}},             // a counter that went backwards
        {2147483647, {1, largest, 1}},   // the largest count over the fewest ticks
        {1, {largest, largest, 1}},      // the smallest rate
    };
    for (const Case &c : cases) {
        std::fputs(rate_line(c.count, c.statistics).c_str(), stdout);
    }
    return 0;
}
