/*
 * Decides which sizes, placements and time budget the probes get, from the effort, the cache sizes
 * and an optional size limit. make_libc_schedule builds the plan, and schedule_cases expands it
 * into a flat list of cases for the chosen functions. kernel_outermost_cache reads the cache size
 * from sysfs, a figure a caller can put into LibcMachine beforehand.
 */
#include "tools/tune/libc/libc_schedule.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

double stage_seconds_of(TuneEffort effort)
{
    switch (effort) {
    case TuneEffort::quick: return 5;
    case TuneEffort::thorough: return 120;
    case TuneEffort::normal: break;
    }
    return 16;
}

// "32768K" as sysfs spells a cache's size.
std::uint64_t sysfs_size(const std::string &path)
{
    std::ifstream file(path);
    std::uint64_t value = 0;
    std::string unit;
    // An absent or unreadable file gives 0, the same value that stands for an unknown size. A
    // number without a known unit is taken as bytes.
    if (!(file >> value)) return 0;
    file >> unit;
    if (unit == "K") return value * KiB;
    if (unit == "M") return value * MiB;
    return value;
}

} // namespace

LibcSchedule make_libc_schedule(TuneEffort effort, const LibcMachine &machine, std::uint64_t max_size)
{
    LibcSchedule plan{};
    plan.placements = {0, 64, 2048};
    plan.outermost_cache = machine.outermost_cache != 0 ? machine.outermost_cache : 32 * MiB;
    plan.same_blocks_top = machine.second_level_cache != 0 ? machine.second_level_cache : MiB;
    plan.stage_seconds = stage_seconds_of(effort);
    // The top is the first power of two that reaches twice the cache: 32 MiB gives 64 MiB, while
    // 36 MiB gives 128 MiB.
    std::uint64_t top = 512;
    while (top < 2 * plan.outermost_cache) top *= 2;
    if (max_size != 0 && max_size < top) {
        // A limit below 512 is raised to 512, so the plan always holds at least one size.
        top = std::max<std::uint64_t>(512, max_size);
        plan.limited_by_request = true;
    }
    for (std::uint64_t size = 512; size <= top; size *= 2) {
        plan.sizes.push_back(size);
        // The step between two powers of two is checked separately against the top. With a limit
        // of 3000 the sizes are 512, 768, 1024, 1536 and 2048; 3072 is left out.
        if (size + size / 2 <= top) plan.sizes.push_back(size + size / 2);
    }
    return plan;
}

std::vector<ProbeCase> schedule_cases(const LibcSchedule &plan, const std::vector<LibcFunction> &functions)
{
    std::vector<ProbeCase> cases;
    for (const LibcFunction function : functions) {
        for (const std::uint64_t size : plan.sizes) {
            // The bound is inclusive: with a top of 1 MiB, that size gets one case per placement
            // and 1.5 MiB a single walk.
            if (size > plan.same_blocks_top) {
                cases.push_back({function, size, walked});
                continue;
            }
            for (const std::uint64_t placement : plan.placements) cases.push_back({function, size, placement});
        }
    }
    return cases;
}

std::uint64_t kernel_outermost_cache()
{
    std::uint64_t largest = 0;
    int deepest = 0;
    for (int index = 0; index < 8; ++index) {
        const std::string base = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream level_file(base + "level");
        std::ifstream type_file(base + "type");
        int level = 0;
        std::string type;
        // A missing entry is skipped rather than ending the search.
        if (!(level_file >> level) || !(type_file >> type) || type == "Instruction") continue;
        const std::uint64_t size = sysfs_size(base + "size");
        // Depth counts before size; size decides only between caches of the same level.
        if (level > deepest || (level == deepest && size > largest)) {
            deepest = level;
            largest = size;
        }
    }
    return largest;
}
