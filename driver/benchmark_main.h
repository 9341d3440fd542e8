#pragma once

#include <cstdint>
#include <optional>

#include "copylib/copy_function.h"

struct BenchmarkArguments {
    std::int64_t count = 16384;
    std::int64_t offset = 0;
};

// argv[1] is the byte count and argv[2] the offset, both optional; further
// arguments are ignored. Empty when they are out of range (count < 1,
// offset outside 0..64).
std::optional<BenchmarkArguments> read_arguments(int argc, char **argv);

// A routine's own demands on the set-up, checked after the arguments and
// before anything is allocated. Returns the line to print (the run then ends
// with status 1), or nullptr when the routine can run.
using SetupCheck = const char *(*)(std::int64_t count, std::int64_t offset);

// The whole benchmark: arguments, blocks, priority, timed runs, report.
// Returns 0 after a completed measurement; a usage error or a failed
// allocation ends the process with status 1.
int benchmark_main(int argc, char **argv, CopyFunction copy, SetupCheck setup_check = nullptr);
