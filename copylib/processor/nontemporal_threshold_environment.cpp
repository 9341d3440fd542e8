/*
 * Reads the threshold variable with getenv on the first call, parses it and keeps the outcome in a
 * process-wide record that answers later calls, so a later change to the variable goes unseen.
 */
#include "copylib/processor/nontemporal_threshold_environment.h"

#include <cstdlib>

constinit EnvironmentThresholdRecord environment_threshold_record{};

namespace {

EnvironmentThreshold read_environment()
{
    const char *value = std::getenv(nontemporal_threshold_variable);
    if (value == nullptr) return {false, {ThresholdTextVerdict::empty, 0}};
    return {true, parse_threshold_text(value)};
}

} // namespace

EnvironmentThreshold environment_threshold()
{
    EnvironmentThresholdRecord &record = environment_threshold_record;
    const std::uint8_t state = record.state.load(std::memory_order_acquire);
    if (state != environment_not_read) {
        return {state == environment_variable_set,
                {static_cast<ThresholdTextVerdict>(record.verdict.load(std::memory_order_relaxed)),
                 record.bytes.load(std::memory_order_relaxed)}};
    }
    const EnvironmentThreshold found = read_environment();
    record.verdict.store(static_cast<std::uint8_t>(found.text.verdict), std::memory_order_relaxed);
    record.bytes.store(found.text.bytes, std::memory_order_relaxed);
    // Stored last, with release: a thread whose acquire load finds a state other than
    // environment_not_read also sees the verdict and bytes stored above.
    record.state.store(found.present ? environment_variable_set : environment_variable_unset,
                       std::memory_order_release);
    return found;
}
