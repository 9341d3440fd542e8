// What `copylib_tune --libc` measures: the sizes and cases of every probe
// process, and how long each stage may take; decided before any process runs.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tune/libc/probe_cases.h"
#include "tools/tune/tune_schedule.h"

struct LibcMachine {
    std::uint64_t outermost_cache; // the largest the kernel lists, else CPUID's; 0: unknown
    std::uint64_t second_level_cache;
};

struct LibcSchedule {
    // Half octaves from 512 B; those that fit the second-level cache on the
    // same blocks at every placement, the larger walked.
    std::vector<std::uint64_t> sizes;
    std::vector<std::uint64_t> placements; // 0, 64, 2048
    std::uint64_t same_blocks_top;         // the largest size timed on the same blocks
    std::uint64_t outermost_cache;         // what the probe's walks are sized by
    bool limited_by_request = false;       // --max-size stopped the sizes
    double stage_seconds;                  // the budget of each stage of trials
    std::size_t minimum_trials = 12;
};

// The sizes reach past twice the outermost cache (the kernel's figure: in a
// virtual machine CPUID may report far more than the guest has), unless
// max_size (0: none) stops them sooner.
LibcSchedule make_libc_schedule(TuneEffort effort, const LibcMachine &machine, std::uint64_t max_size);

// Every case of `functions` at every size: the placements up to the
// same-blocks top, a walk beyond.
std::vector<ProbeCase> schedule_cases(const LibcSchedule &schedule, const std::vector<LibcFunction> &functions);

// The largest data or unified cache the kernel lists for processor 0
// (/sys/devices/system/cpu/cpu0/cache), 0 when it lists none.
std::uint64_t kernel_outermost_cache();
