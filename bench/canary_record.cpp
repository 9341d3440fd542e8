// canary_record [seconds [interval_ms]]: reads the suite's canary once an
// interval for the given time (default 60 s, 1000 ms), copying between the
// readings as a benchmark run does, and prints one reading a line:
//
//   <seconds since the start> <cache bytes per tick> <memory bytes per tick> <processor share>
//
// Long recordings of quiet and disturbed spells show how the readings spread,
// beside the suite's own runs, from which its warning's limits are set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "measure/canary/canary.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Between readings: the copies of a benchmark of hot 64 KiB blocks.
void copy_until(clock_type::time_point end, std::vector<unsigned char> &blocks)
{
    const std::size_t half = blocks.size() / 2;
    while (clock_type::now() < end) {
        for (int i = 0; i < 64; ++i) fast_copy(blocks.data(), blocks.data() + half, half);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const long interval_ms = argc > 2 ? std::atol(argv[2]) : 1000;
    if (seconds <= 0 || interval_ms <= 0 || argc > 3) {
        std::fputs("usage: canary_record [seconds [interval_ms]]\n", stderr);
        return 2;
    }
    std::vector<unsigned char> blocks(128 * 1024, 0x5a);
    Canary canary(select_copy_variant());
    const clock_type::time_point start = clock_type::now();
    const auto interval = std::chrono::milliseconds(interval_ms);
    for (clock_type::time_point next = start; clock_type::now() - start < std::chrono::duration<double>(seconds);) {
        const CanarySample sample = canary.sample();
        const double elapsed = std::chrono::duration<double>(clock_type::now() - start).count();
        std::printf("%.3f %.4f %.4f %.3f\n", elapsed, sample.cache, sample.memory, sample.share);
        std::fflush(stdout);
        next += interval;
        copy_until(next, blocks);
    }
    return 0;
}
