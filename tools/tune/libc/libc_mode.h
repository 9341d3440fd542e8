// `copylib_tune --libc`: the system C library's memcpy, memmove and memset
// under candidate values of the tunables it lists, each alternative one
// probe process, and the GLIBC_TUNABLES value that makes them fastest.
#pragma once

#include <cstdint>

#include "tools/tune/tune_schedule.h"

struct LibcModeOptions {
    TuneEffort effort;
    bool json;
    bool env;
    std::uint64_t max_size; // 0: none
    double minimum_effect;
    bool self_check; // the default against itself
};

// The exit status: 0; 1 when the C library cannot be tuned (said in one line
// on standard error) or the probe cannot run.
int run_libc_mode(const LibcModeOptions &options);
