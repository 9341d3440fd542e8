// medium_path_ratios: the medium path against the bound variant and memcpy
// on hot blocks, side by side in one run. For each round, each size and each
// routine (in that order, interleaved), the same two blocks are copied again
// and again, at least 1 MiB per timing so that the time-stamp counter's step
// does not decide; bytes per tick are kept per round. Prints, per size, the
// medians over the rounds and each routine's ratio to memcpy, with the
// spread (lowest and highest round ratio).
//
// Usage: medium_path_ratios [rounds]   (default 11)
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/paired_rounds.h"
#include "bench/system_memcpy.h"
#include "copylib/fast_copy_target.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variant_names.h"
#include "driver/read_timestamp.h"
#include "files/standard_output.h"

namespace {

struct Routine {
    const char *name;
    CopyFunction copy;
};

constexpr std::uint64_t sizes[] = {129, 256, 512, 1024, 2048, 4096};
constexpr std::uint64_t bytes_per_timing = 1 << 20;

double bytes_per_tick(CopyFunction copy, unsigned char *destination, const unsigned char *source, std::uint64_t count)
{
    const std::uint64_t calls = (bytes_per_timing + count - 1) / count;
    copy(destination, source, count); // warm
    const std::uint64_t start = read_timestamp();
    for (std::uint64_t i = 0; i < calls; ++i) copy(destination, source, count);
    const std::uint64_t ticks = read_timestamp() - start;
    return static_cast<double>(calls * count) / static_cast<double>(ticks);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    const CopyFunction variant = select_copy_variant();
    const char *why_not = nullptr;
    const CopyFunction medium = medium_copy_for(variant, &why_not);
    if (medium == nullptr || rounds < 1) {
        std::printf("no medium path here: %s\n", why_not ? why_not : "");
        return 1;
    }
    const std::vector<Routine> routines = {
        {"memcpy", system_memcpy}, {copy_routine_name(variant), variant}, {copy_routine_name(medium), medium}};
    // 64-byte aligned blocks, the destination 4 KiB past the source's end.
    std::vector<unsigned char> memory(2 * 8192 + 64, 1);
    unsigned char *source = memory.data() + (64 - reinterpret_cast<std::uintptr_t>(memory.data()) % 64) % 64;
    unsigned char *destination = source + 8192;

    // rates[size][routine][round]
    std::vector<std::vector<std::vector<double>>> rates(
        std::size(sizes), std::vector<std::vector<double>>(routines.size()));
    for (int round = 0; round < rounds; ++round)
        for (std::size_t s = 0; s < std::size(sizes); ++s)
            for (std::size_t r = 0; r < routines.size(); ++r)
                rates[s][r].push_back(bytes_per_tick(routines[r].copy, destination, source, sizes[s]));

    std::printf("size");
    for (const Routine &routine : routines) std::printf("\t%s", routine.name);
    for (std::size_t r = 1; r < routines.size(); ++r) std::printf("\t%s/memcpy [spread]", routines[r].name);
    std::printf("\t%s/%s [spread]\n", routines[2].name, routines[1].name);
    for (std::size_t s = 0; s < std::size(sizes); ++s) {
        std::printf("%" PRIu64, sizes[s]);
        for (std::size_t r = 0; r < routines.size(); ++r) std::printf("\t%.1f", median_of(rates[s][r]));
        // Ratios per round (the routines ran back to back), then their median and range.
        const auto ratio = [&](std::size_t over, std::size_t under) {
            const PairedRatio paired = paired_ratio(rates[s][over], rates[s][under]);
            std::printf("\t%.2f [%.2f-%.2f]", paired.median, paired.lowest, paired.highest);
        };
        ratio(1, 0);
        ratio(2, 0);
        ratio(2, 1);
        std::printf("\n");
    }
    return standard_output_status("medium_path_ratios");
}
