#include "measure/canary/canary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>

#include "driver/read_timestamp.h"

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

// A timing lasts about a millisecond or more, as long as a measurement's
// repetition: long enough for the scheduler giving the processor to another
// process to show, as it shows in what the tools measure. A sample is the
// median of three, so that one interruption alone does not make it.
//
// Cache: one 16 KiB block copied to another, 8192 times a timing.
constexpr std::uint64_t cache_block = 16 * KiB;
constexpr std::uint64_t cache_copies = 8192;

// Memory: 4 MiB blocks taken in turn from a 256 MiB region, so that no copy
// finds its blocks in the caches of a server processor; 4 copies a timing.
constexpr std::uint64_t memory_block = 4 * MiB;
constexpr std::uint64_t memory_region = 256 * MiB;
constexpr std::uint64_t memory_blocks = memory_region / memory_block;
constexpr std::uint64_t memory_copies = 4;

constexpr int timings_per_sample = 3;

double rate(std::uint64_t bytes, std::uint64_t ticks)
{
    return ticks == 0 ? 0 : static_cast<double>(bytes) / static_cast<double>(ticks);
}

// One untimed round first: a core that idled or a page the system took back
// since the last sample would otherwise make the first timing slow for
// reasons that say nothing of the machine's speed.
template <typename Timing>
double median_rate(Timing timing)
{
    timing();
    std::array<double, timings_per_sample> rates;
    for (double &r : rates) r = timing();
    std::nth_element(rates.begin(), rates.begin() + timings_per_sample / 2, rates.end());
    return rates[timings_per_sample / 2];
}

} // namespace

Canary::Canary(CopyFunction copy)
    : copy_(copy), cache_blocks_(2 * cache_block, PageKind::ordinary), memory_region_(memory_region, PageKind::huge)
{
    // Every page written before any timing: first-touch faults are not speed.
    std::memset(cache_blocks_.data(), 0x3c, 2 * cache_block);
    std::memset(memory_region_.data(), 0x3c, memory_region);
    // Kept in memory where the system allows it: a page it moved out between
    // two samples would come back during a timing. Refused (a limit on
    // locked memory), the canary still works, only noisier.
    mlock(cache_blocks_.data(), 2 * cache_block);
    mlock(memory_region_.data(), memory_region);
}

const char *Canary::description()
{
    return "the bound copy variant: a 16 KiB block copied again and again (cache), and 4 MiB blocks walking "
           "256 MiB (memory)";
}

double Canary::cache_rate()
{
    unsigned char *destination = cache_blocks_.data();
    const unsigned char *source = destination + cache_block;
    return median_rate([&] {
        const std::uint64_t start = read_timestamp();
        for (std::uint64_t i = 0; i < cache_copies; ++i) copy_(destination, source, cache_block);
        return rate(cache_copies * cache_block, read_timestamp() - start);
    });
}

double Canary::memory_rate()
{
    return median_rate([&] {
        const std::uint64_t start = read_timestamp();
        for (std::uint64_t i = 0; i < memory_copies; ++i) {
            // Source and destination: the next two blocks of the walk.
            unsigned char *destination = memory_region_.data() + next_block_ * memory_block;
            const unsigned char *source = memory_region_.data() + (next_block_ + 1) % memory_blocks * memory_block;
            copy_(destination, source, memory_block);
            next_block_ = (next_block_ + 2) % memory_blocks;
        }
        return rate(memory_copies * memory_block, read_timestamp() - start);
    });
}

namespace {

// The kernel's account of this thread: nanoseconds on a processor and
// nanoseconds runnable but waiting for one. False where it keeps none.
bool thread_times(std::uint64_t &running, std::uint64_t &waiting)
{
    std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file) return false;
    unsigned long long run = 0;
    unsigned long long wait = 0;
    const bool read = std::fscanf(file, "%llu %llu", &run, &wait) == 2;
    std::fclose(file);
    running = run;
    waiting = wait;
    return read;
}

} // namespace

// Of the time the thread wanted its processor since the previous reading,
// the part it had: waiting at a barrier or for a page is not counted, only
// waiting while another process ran. The first reading has no interval
// before it, and a system without the account says nothing: a whole share.
double Canary::share_since_last()
{
    std::uint64_t running = 0;
    std::uint64_t waiting = 0;
    if (!thread_times(running, waiting)) return 1;
    double share = 1;
    if (has_times_) {
        const double ran = static_cast<double>(running - last_running_);
        const double waited = static_cast<double>(waiting - last_waiting_);
        if (ran + waited > 0) share = ran / (ran + waited);
    }
    has_times_ = true;
    last_running_ = running;
    last_waiting_ = waiting;
    return share;
}

CanarySample Canary::sample()
{
    const double share = share_since_last();
    const CanarySample reading{cache_rate(), memory_rate(), share};
    log_.add(reading);
    return reading;
}
