// The non-temporal threshold the library falls back to (set when first
// needed, and by set_nontemporal_threshold(0)), and where it came from.
#pragma once

#include <cstdint>

enum class NontemporalThresholdSource : std::uint8_t {
    cpuid,       // half the outermost data cache CPUID reports
    fallback,    // 4 MiB: CPUID reports no data cache
    environment, // a valid COPYLIB_NONTEMPORAL_THRESHOLD
};

struct NontemporalThresholdDefault {
    std::uint64_t bytes;
    NontemporalThresholdSource source;
};

// A valid COPYLIB_NONTEMPORAL_THRESHOLD first; an invalid one is ignored.
NontemporalThresholdDefault nontemporal_threshold_default();

// "cpuid", "fallback" or "environment".
const char *nontemporal_threshold_source_name(NontemporalThresholdSource source);
