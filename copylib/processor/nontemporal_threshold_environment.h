// COPYLIB_NONTEMPORAL_THRESHOLD: a user's own non-temporal threshold, read
// from the environment once per process, when the default threshold is first
// needed.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib_export.h"
#include "copylib/processor/threshold_text.h"

inline constexpr char nontemporal_threshold_variable[] = "COPYLIB_NONTEMPORAL_THRESHOLD";

struct EnvironmentThreshold {
    bool present;       // the variable is set, even to ""
    ThresholdText text; // its verdict and bytes; meaningful when present
};

// The variable as the process first read it. The first call reads it with
// getenv (no allocation, no output: safe on fast_copy's first call); later
// calls return that record.
EnvironmentThreshold environment_threshold();

// The record behind environment_threshold(). Threads that race on the first
// read store the same values; `state` is published last.
struct EnvironmentThresholdRecord {
    std::atomic<std::uint8_t> state;   // environment_not_read, or how it was found
    std::atomic<std::uint8_t> verdict; // a ThresholdTextVerdict
    std::atomic<std::uint64_t> bytes;
};

inline constexpr std::uint8_t environment_not_read = 0;
inline constexpr std::uint8_t environment_variable_unset = 1;
inline constexpr std::uint8_t environment_variable_set = 2;

COPYLIB_HIDDEN extern EnvironmentThresholdRecord environment_threshold_record;
