/*
 * Chooses the default non-temporal threshold in bytes together with its source: an accepted
 * environment value, else half the outermost data cache, else 4 MiB.
 */
#include "copylib/processor/nontemporal_threshold_default.h"

#include "copylib/copylib.h"
#include "copylib/processor/nontemporal_threshold_environment.h"

namespace {

constexpr std::uint64_t fallback_threshold = 4194304;

} // namespace

NontemporalThresholdDefault nontemporal_threshold_default()
{
    const EnvironmentThreshold environment = environment_threshold();
    if (environment.present && environment.text.verdict == ThresholdTextVerdict::accepted)
        return {environment.text.bytes, NontemporalThresholdSource::environment};
    // Level 0 asks for the outermost cache: 32 MiB gives 16 MiB, while an unknown size of 0 leaves
    // half at 0 and falls through.
    const std::uint64_t half = data_cache_size(0) >> 1;
    if (half != 0) return {half, NontemporalThresholdSource::cpuid};
    return {fallback_threshold, NontemporalThresholdSource::fallback};
}

const char *nontemporal_threshold_source_name(NontemporalThresholdSource source)
{
    switch (source) {
    case NontemporalThresholdSource::cpuid: return "cpuid";
    case NontemporalThresholdSource::fallback: return "fallback";
    case NontemporalThresholdSource::environment: return "environment";
    }
    return "cpuid";
}
