/*
 * Turns the two environment variables into parsed range lists, kept in one static record of
 * atomics. The first query, for either variable, fills both halves of the record. Each query then
 * rebuilds a plain EnvironmentRanges from it, so later calls neither touch the environment nor
 * parse again.
 */
#include "copylib/tuning/tuning_environment.h"

#include <cstdlib>

// Zero-initialised before any code runs, and a zero `state` is tuning_environment_not_read, so a
// query made during static initialisation finds a valid, unread record.
constinit EnvironmentRangesRecord environment_ranges_record{};

namespace {

void read_variable(const char *name, RangeWidths widths, EnvironmentRangesRecord::Variable &record)
{
    const char *value = std::getenv(name);
    if (value == nullptr) {
        // The other fields stay unwritten on this path, so environment_ranges has to test
        // `present` before it loads them.
        record.present.store(0, std::memory_order_relaxed);
        return;
    }
    const CountRangesText text = parse_count_ranges(value, widths);
    record.verdict.store(static_cast<std::uint8_t>(text.verdict), std::memory_order_relaxed);
    record.number.store(static_cast<std::uint8_t>(text.number), std::memory_order_relaxed);
    record.item.store(text.item, std::memory_order_relaxed);
    record.ranges.store(text.ranges);
    record.present.store(1, std::memory_order_relaxed);
}

void read_environment_once()
{
    EnvironmentRangesRecord &record = environment_ranges_record;
    if (record.state.load(std::memory_order_acquire) != tuning_environment_not_read) return;
    read_variable(string_move_variable, RangeWidths::refused, record.variables[0]);
    // Only the medium path comes in widths.
    read_variable(medium_copy_variable, RangeWidths::accepted, record.variables[1]);
    // Pairs with the acquire load above: a thread that sees this value also sees the relaxed
    // stores made before it, so environment_ranges can load the fields relaxed.
    record.state.store(tuning_environment_read, std::memory_order_release);
}

} // namespace

const char *tuning_variable_name(TuningVariable variable)
{
    return variable == TuningVariable::string_move ? string_move_variable : medium_copy_variable;
}

EnvironmentRanges environment_ranges(TuningVariable variable)
{
    read_environment_once();
    const EnvironmentRangesRecord::Variable &record =
        environment_ranges_record.variables[variable == TuningVariable::string_move ? 0 : 1];
    EnvironmentRanges found{};
    found.present = record.present.load(std::memory_order_relaxed) != 0;
    if (!found.present) return found;
    found.text.verdict = static_cast<CountRangesVerdict>(record.verdict.load(std::memory_order_relaxed));
    found.text.number = static_cast<ByteCountVerdict>(record.number.load(std::memory_order_relaxed));
    found.text.item = static_cast<std::size_t>(record.item.load(std::memory_order_relaxed));
    record.ranges.load(found.text.ranges);
    return found;
}
