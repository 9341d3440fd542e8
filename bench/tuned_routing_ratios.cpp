// tuned_routing_ratios: what the tuned binding costs, side by side in one
// run, under the plan in the environment (COPYLIB_STRING_MOVE,
// COPYLIB_MEDIUM_COPY, COPYLIB_NONTEMPORAL_THRESHOLD; e.g. after
// eval "$(copylib_tune --env)").
//
// Sizes: for each round, each size and each routine in turn, the same two
// blocks copied again and again, at least 1 MiB per timing; bytes per tick
// per round (the best of three timings). The routines: memcpy; fast_copy (bound to the tuned entry);
// the untuned binding (the variant); the tuned binding (the variant's tuned
// entry, in the shape fast_copy binds); the routine the plan's route for
// the size ends in, called directly. All through a function pointer, so
// each binding pays the same indirect call. Printed per size: the route,
// and the per-round ratios' median with their spread [lowest-highest]:
// tuned / route, tuned / untuned, fast_copy / memcpy.
//
// Mixes: each shipped size distribution's calls replayed on the L1 and L2
// pools (half of each cache; the suite's workload calls and walk); ticks
// per call per round; printed: tuned / untuned and fast_copy / memcpy (as
// speed: the inverse ratio of ticks).
//
// The blocks start on pages, the destination `offset` bytes into its page.
// At offset 0 each call's loads meet the previous call's stores at the same
// page offsets, which the processor checks one by one (4K aliasing): on the
// AMD EPYC (Zen 5) that cuts the rate of every routine from 129 bytes to
// 1 KiB by a third or more, memcpy's too, and hides what routing costs; an
// offset of 1024 does not.
//
// With `placements` from 1 to 8 the sizes are timed from the timing loops
// of measure/loops/placed_call_loops.h instead of this program's own
// loop, round r from the loop at placement r mod `placements`: on a call of
// a few cycles where the caller's loop sits moves the figures by whole
// cycles, and so does the compiler's layout of this program's loop.
//
// Usage: tuned_routing_ratios [rounds [largest size in bytes [offset [placements]]]]
//        (default 11 rounds, 256 MiB, offset 0, placements 0: the program's own loop)
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/paired_rounds.h"
#include "bench/system_memcpy.h"
#include "bench/workloads/cache_pools.h"
#include "bench/workloads/copy_sequence.h"
#include "bench/workloads/pool_walk.h"
#include "bench/workloads/size_distribution.h"
#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/settings/byte_count_text.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variant_names.h"
#include "driver/read_timestamp.h"
#include "measure/loops/placed_call_loops.h"
#include "files/standard_output.h"

namespace {

struct Routine {
    const char *name;
    CopyFunction copy;
};

// The routines in the order they run each round; the route's is per size.
enum RoutineIndex { memcpy_index, fast_copy_index, untuned_index, tuned_index, route_index };

constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB;
constexpr std::uint64_t sizes[] = {
    1, 2, 4, 8, 16, 24, 32, 48, 64, 65, 96, 128, 129, 160, 192, 256, 320, 384, 512, 640, 777,
    1 * KiB, 1536, 2 * KiB, 3 * KiB, 4 * KiB, 8 * KiB, 16 * KiB, 32 * KiB, 64 * KiB, 128 * KiB, 256 * KiB,
    512 * KiB, 1 * MiB, 2 * MiB, 4 * MiB, 8 * MiB, 16 * MiB, 24 * MiB, 32 * MiB, 64 * MiB, 128 * MiB, 256 * MiB};
constexpr std::uint64_t bytes_per_timing = MiB;

unsigned char *aligned_block(std::uint64_t bytes)
{
    void *block = std::aligned_alloc(4096, (bytes + 4095) / 4096 * 4096);
    if (block == nullptr) {
        std::fprintf(stderr, "cannot allocate %" PRIu64 " bytes\n", bytes);
        std::exit(1);
    }
    std::memset(block, 1, bytes);
    return static_cast<unsigned char *>(block);
}

// A round's figure is the best of a few timings back to back: on a busy
// host a timing that an interruption hit says nothing about the routine.
constexpr int timings_per_round = 3;

// Ticks of `calls` calls from this program's own loop.
std::uint64_t ticks_of_own_calls(CopyFunction copy, unsigned char *destination, const unsigned char *source,
                                 std::uint64_t count, std::uint64_t calls)
{
    const std::uint64_t start = read_timestamp();
    for (std::uint64_t i = 0; i < calls; ++i) copy(destination, source, count);
    return read_timestamp() - start;
}

// From the program's own loop when `placement` is negative, else from the
// placed loop.
double bytes_per_tick(int placement, CopyFunction copy, unsigned char *destination, const unsigned char *source,
                      std::uint64_t count)
{
    const std::uint64_t calls = (bytes_per_timing + count - 1) / count;
    copy(destination, source, count); // warm
    std::uint64_t best = ~std::uint64_t{0};
    for (int timing = 0; timing < timings_per_round; ++timing) {
        const std::uint64_t ticks =
            placement < 0 ? ticks_of_own_calls(copy, destination, source, count, calls)
                          : ticks_of_placed_calls(static_cast<unsigned>(placement), copy, destination, source, count,
                                                  calls);
        best = std::min(best, ticks);
    }
    return static_cast<double>(calls * count) / static_cast<double>(best);
}

void print_ratio(const std::vector<double> &over, const std::vector<double> &under)
{
    const PairedRatio paired = paired_ratio(over, under);
    std::printf("\t%.3f [%.2f-%.2f]", paired.median, paired.lowest, paired.highest);
}

void measure_sizes(std::vector<Routine> routines, int rounds, std::uint64_t largest, std::uint64_t destination_offset,
                   int placements)
{
    std::vector<std::uint64_t> measured;
    for (const std::uint64_t size : sizes)
        if (size <= largest) measured.push_back(size);
    unsigned char *source = aligned_block(largest);
    unsigned char *destination_block = aligned_block(largest + 4096);
    unsigned char *destination = destination_block + destination_offset;
    // rates[size][routine][round]
    std::vector<std::vector<std::vector<double>>> rates(measured.size(),
                                                        std::vector<std::vector<double>>(routines.size()));
    for (int round = 0; round < rounds; ++round) {
        const int placement = placements == 0 ? -1 : round % placements;
        for (std::size_t s = 0; s < measured.size(); ++s) {
            routines[route_index].copy = copy_tuned_route(measured[s]);
            for (std::size_t r = 0; r < routines.size(); ++r)
                rates[s][r].push_back(bytes_per_tick(placement, routines[r].copy, destination, source, measured[s]));
        }
    }
    std::printf("size\troute\tmemcpy B/tick\tfast_copy B/tick\ttuned/route [spread]\ttuned/untuned [spread]"
                "\tfast_copy/memcpy [spread]\n");
    for (std::size_t s = 0; s < measured.size(); ++s) {
        const auto &rate = rates[s];
        std::printf("%" PRIu64 "\t%s\t%.1f\t%.1f", measured[s], copy_routine_name(copy_tuned_route(measured[s])),
                    median_of(rate[memcpy_index]), median_of(rate[fast_copy_index]));
        print_ratio(rate[tuned_index], rate[route_index]);
        print_ratio(rate[tuned_index], rate[untuned_index]);
        print_ratio(rate[fast_copy_index], rate[memcpy_index]);
        std::printf("\n");
    }
    std::free(source);
    std::free(destination_block);
}

// Ticks per call of the best of a few replays of the calls on the pool.
double ticks_per_call(CopyFunction copy, const std::vector<CopyCall> &calls, unsigned char *pool, std::uint64_t half)
{
    std::uint64_t best = ~std::uint64_t{0};
    for (int timing = 0; timing < timings_per_round; ++timing) {
        PoolWalk walk(half);
        const std::uint64_t start = read_timestamp();
        for (const CopyCall &call : calls) {
            const std::uint64_t slot = walk.next(call.room);
            copy(pool + slot + call.destination_offset, pool + half + slot + call.source_offset, call.size);
        }
        best = std::min(best, read_timestamp() - start);
    }
    return static_cast<double>(best) / static_cast<double>(calls.size());
}

std::vector<SizeDistribution> shipped_distributions()
{
    std::vector<std::string> paths;
    for (const auto &file : std::filesystem::directory_iterator(TUNED_ROUTING_DISTRIBUTIONS))
        if (file.path().extension() == ".csv") paths.push_back(file.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<SizeDistribution> distributions;
    for (const std::string &path : paths) {
        DistributionReading reading = read_size_distribution(path);
        if (reading.ok()) distributions.push_back(std::move(reading.distribution));
        else std::fprintf(stderr, "%s\n", reading.fault.c_str());
    }
    return distributions;
}

void measure_mixes(const std::vector<Routine> &routines, int rounds)
{
    const PoolSizes pools = pool_sizes({data_cache_size(1), data_cache_size(2), data_cache_size(0)}, "cpuid");
    std::printf("\ndistribution\tpool\tmemcpy ticks/call\ttuned ticks/call\ttuned/untuned [spread]"
                "\tfast_copy/memcpy [spread]\t(speed ratios)\n");
    for (const SizeDistribution &distribution : shipped_distributions()) {
        const std::vector<CopyCall> calls = draw_copy_sequence(distribution, copy_sequence_length, copy_sequence_seed);
        for (const PoolLevel level : {PoolLevel::l1, PoolLevel::l2}) {
            const std::uint64_t half = pool_half_bytes(pools.of(level));
            if (half < largest_call_room(distribution)) {
                std::printf("%s\t%s\tnot run: the pool's half is smaller than the largest call\n",
                            distribution.name.c_str(), std::string(pool_level_name(level)).c_str());
                continue;
            }
            unsigned char *pool = aligned_block(2 * half);
            // speed[routine][round]: calls per tick, so that ratios read as speed.
            std::vector<std::vector<double>> speed(route_index);
            for (std::size_t r = 0; r < route_index; ++r) ticks_per_call(routines[r].copy, calls, pool, half); // warm
            for (int round = 0; round < rounds; ++round)
                for (std::size_t r = 0; r < route_index; ++r)
                    speed[r].push_back(1.0 / ticks_per_call(routines[r].copy, calls, pool, half));
            std::printf("%s\t%s\t%.2f\t%.2f", distribution.name.c_str(), std::string(pool_level_name(level)).c_str(),
                        1.0 / median_of(speed[memcpy_index]), 1.0 / median_of(speed[tuned_index]));
            print_ratio(speed[tuned_index], speed[untuned_index]);
            print_ratio(speed[fast_copy_index], speed[memcpy_index]);
            std::printf("\n");
            std::free(pool);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    const ByteCount largest_text = argc > 2 ? parse_byte_count(argv[2]) : ByteCount{ByteCountVerdict::accepted, 256 * MiB};
    const std::uint64_t largest = largest_text.verdict == ByteCountVerdict::accepted ? largest_text.bytes : 0;
    const long offset = argc > 3 ? std::atol(argv[3]) : 0;
    const int placements = argc > 4 ? std::atoi(argv[4]) : 0;
    const CopyFunction variant = select_copy_variant();
    const CopyFunction tuned = tuned_fast_copy_target(variant);
    if (tuned == variant || rounds < 1 || largest == 0 || offset < 0 || offset >= 4096 || placements < 0 ||
        placements > static_cast<int>(call_loop_placements)) {
        std::printf("usage: tuned_routing_ratios [rounds [largest size, e.g. 64M [destination's offset into its "
                    "page, 0 to 4095 [timing loop placements, 0 to 8]]]], with a plan in force "
                    "(COPYLIB_STRING_MOVE or COPYLIB_MEDIUM_COPY)\n");
        return 1;
    }
    unsigned char byte = 0;
    fast_copy(&byte, &byte, 0); // binds fast_copy, to the same entry
    std::printf("processor's variant %s, fast_copy bound to %s, non-temporal threshold %" PRIu64
                ", destination %ld bytes into its page",
                copy_routine_name(variant), copy_routine_name(get_fast_copy_target()), get_nontemporal_threshold(),
                offset);
    if (placements > 0) std::printf(", sizes timed from loops at %d placements", placements);
    std::printf("\n");
    const std::vector<Routine> routines = {
        {"memcpy", system_memcpy}, {"fast_copy", fast_copy}, {"untuned", variant}, {"tuned", tuned}, {"route", nullptr}};
    measure_sizes(routines, rounds, largest, static_cast<std::uint64_t>(offset), placements);
    measure_mixes(routines, rounds);
    return standard_output_status("tuned_routing_ratios");
}
