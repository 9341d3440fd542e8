// route_entry_cost: what one instruction in front of a routine costs on a
// tight loop of copies of one size, the way tuned_routing_ratios times the
// tuned binding against its route. copy_medium_avx512 called directly; for
// scale memcpy and the processor's variant; then copy_medium_avx512 behind
// one jump, behind a loaded test and a jump, behind the two tests the tuned
// entries make before their medium path (both taken), and the tuned entry
// fast_copy binds under the plan in the environment, if any.
// For each round, each size and each routine in turn, the same two blocks
// copied again and again (at least 1 MiB per timing, the best of three),
// from a timing loop at the round's placement (placed_call_loops.h: round r
// at placement r mod 8, so that the ratios spread over where a caller's
// loop sits); printed per size: the direct call's ticks per call, and each
// routine's speed over it round by round, median [lowest-highest].
//
// The blocks start on pages, the destination `offset` bytes into its page
// (as for tuned_routing_ratios: at 0 each call's loads meet the previous
// call's stores at the same page offsets).
//
// Usage: route_entry_cost [rounds [offset]]   (default 24 rounds, offset 1024)
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/paired_rounds.h"
#include "bench/route_cost/route_entry_stubs.h"
#include "bench/system_memcpy.h"
#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/tuning/route_table.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"
#include "measure/loops/placed_call_loops.h"
#include "files/standard_output.h"

namespace {

struct Routine {
    std::string name;
    CopyFunction copy;
};

constexpr std::uint64_t sizes[] = {129, 192, 256, 320, 384, 512, 640, 777, 1024, 2048, 4096};
constexpr std::uint64_t bytes_per_timing = 1 << 20;
constexpr std::uint64_t block_bytes = 8192;
constexpr int timings_per_round = 3;

// The best of a few timings from the loop at `placement`, in ticks per call.
double ticks_per_call(unsigned placement, CopyFunction copy, unsigned char *destination,
                      const unsigned char *source, std::uint64_t count)
{
    const std::uint64_t calls = (bytes_per_timing + count - 1) / count;
    copy(destination, source, count); // warm
    std::uint64_t best = ~std::uint64_t{0};
    for (int timing = 0; timing < timings_per_round; ++timing)
        best = std::min(best, ticks_of_placed_calls(placement, copy, destination, source, count, calls));
    return static_cast<double>(best) / static_cast<double>(calls);
}

std::vector<Routine> routines_to_time(CopyFunction variant)
{
    std::vector<Routine> routines = {{"copy_medium_avx512", copy_medium_avx512},
                                     {"memcpy", system_memcpy},
                                     {copy_routine_name(variant), variant},
                                     {"one jump", route_after_jump},
                                     {"a loaded test, a jump", route_after_loaded_test},
                                     {"the short path's two tests", route_after_short_path_tests}};
    const CopyFunction tuned = tuned_fast_copy_target(variant); // the variant itself without a plan
    if (tuned != variant) {
        unsigned char byte = 0;
        fast_copy(&byte, &byte, 0); // binds the plan's routes, to the same entry
        routines.push_back({copy_routine_name(tuned), tuned});
    }
    return routines;
}

// speed[size][routine][round], in calls per tick; round r from the loop at
// placement r mod 8.
using Speeds = std::vector<std::vector<std::vector<double>>>;

Speeds measure(const std::vector<Routine> &routines, int rounds, unsigned char *destination,
               const unsigned char *source)
{
    Speeds speed(std::size(sizes), std::vector<std::vector<double>>(routines.size()));
    for (int round = 0; round < rounds; ++round) {
        const unsigned placement = static_cast<unsigned>(round) % call_loop_placements;
        for (std::size_t s = 0; s < std::size(sizes); ++s)
            for (std::size_t r = 0; r < routines.size(); ++r)
                speed[s][r].push_back(1 / ticks_per_call(placement, routines[r].copy, destination, source, sizes[s]));
    }
    return speed;
}

void print_table(const std::vector<Routine> &routines, const Speeds &speed, int rounds, long offset)
{
    std::printf("destination %ld bytes into its page; each routine's speed over copy_medium_avx512 called "
                "directly, median [lowest-highest] of %d rounds over %u loop placements\n",
                offset, rounds, std::min(call_loop_placements, static_cast<unsigned>(rounds)));
    std::printf("size\tdirect ticks/call");
    for (std::size_t r = 1; r < routines.size(); ++r) std::printf("\t%s", routines[r].name.c_str());
    std::printf("\n");
    for (std::size_t s = 0; s < std::size(sizes); ++s) {
        std::printf("%" PRIu64 "\t%.2f", sizes[s], 1 / median_of(speed[s][0]));
        for (std::size_t r = 1; r < routines.size(); ++r) {
            const PairedRatio paired = paired_ratio(speed[s][r], speed[s][0]);
            std::printf("\t%.3f [%.2f-%.2f]", paired.median, paired.lowest, paired.highest);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 24;
    const long offset = argc > 2 ? std::atol(argv[2]) : 1024;
    if (rounds < 1 || offset < 0 || offset > 4095) {
        std::fprintf(stderr, "usage: route_entry_cost [rounds [destination's offset into its page, 0 to 4095]]\n");
        return 2;
    }
    const CopyFunction variant = select_copy_variant();
    const char *why_not = nullptr;
    if (medium_copy_for(variant, &why_not) != copy_medium_avx512) {
        std::printf("no 64-byte medium path here: %s\n", why_not != nullptr ? why_not : "not an AVX-512 variant");
        return 1;
    }
    const std::vector<Routine> routines = routines_to_time(variant);
    auto *source = static_cast<unsigned char *>(std::aligned_alloc(4096, block_bytes));
    auto *destination_block = static_cast<unsigned char *>(std::aligned_alloc(4096, block_bytes + 4096));
    if (source == nullptr || destination_block == nullptr) {
        std::fprintf(stderr, "cannot allocate the blocks\n");
        return 1;
    }
    std::memset(source, 1, block_bytes);
    std::memset(destination_block, 0, block_bytes + 4096);
    print_table(routines, measure(routines, rounds, destination_block + offset, source), rounds, offset);
    std::free(source);
    std::free(destination_block);
    return standard_output_status("route_entry_cost");
}
