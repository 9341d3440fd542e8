// COPYLIB_STRING_MOVE and COPYLIB_MEDIUM_COPY: the tuning plan a user sets in
// the environment, read once per process, on fast_copy's first call (or the
// first look at the plan), with the same care as the non-temporal threshold.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib_export.h"
#include "copylib/tuning/atomic_count_ranges.h"
#include "copylib/tuning/count_ranges.h"

inline constexpr char string_move_variable[] = "COPYLIB_STRING_MOVE";
inline constexpr char medium_copy_variable[] = "COPYLIB_MEDIUM_COPY";

enum class TuningVariable : std::uint8_t { string_move, medium_copy };

const char *tuning_variable_name(TuningVariable variable);

struct EnvironmentRanges {
    bool present;         // the variable is set, even to ""
    CountRangesText text; // its verdict and ranges; meaningful when present
};

// The variable as the process first read it. The first call reads both
// variables with getenv (no allocation, no output, no memcpy: safe on
// fast_copy's first call); later calls return that record.
EnvironmentRanges environment_ranges(TuningVariable variable);

// The record behind environment_ranges(). Threads that race on the first
// read store the same values; `state` is published last.
struct EnvironmentRangesRecord {
    std::atomic<std::uint8_t> state; // tuning_environment_not_read, or tuning_environment_read
    struct Variable {
        std::atomic<std::uint8_t> present;
        std::atomic<std::uint8_t> verdict; // a CountRangesVerdict
        std::atomic<std::uint8_t> number;  // a ByteCountVerdict
        std::atomic<std::uint64_t> item;
        AtomicCountRanges ranges;
    } variables[2];
};

inline constexpr std::uint8_t tuning_environment_not_read = 0;
inline constexpr std::uint8_t tuning_environment_read = 1;

COPYLIB_HIDDEN extern EnvironmentRangesRecord environment_ranges_record;
