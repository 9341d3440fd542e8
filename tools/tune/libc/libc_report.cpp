/*
 * Turns finished measurements into text: padded tables for a reader and JSON fragments for a
 * program, both from the same case calls and tunable candidates. Nothing is timed or judged here,
 * and nothing is printed; each builder returns its result for the caller to place. In the JSON
 * every floating-point value passes through number_json, so one that is missing becomes null,
 * while the tables show an unusable interval as a dash. self_check_sweeps instead regroups the
 * calls into one sweep per function and placement.
 */
#include "tools/tune/libc/libc_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/tune/size_text.h"

namespace {

std::string number_json(double value)
{
    // JSON has no spelling for infinity or NaN, so both become null. Other values keep six
    // significant digits: 1234567.8 gives 1.23457e+06, which is still a valid JSON number.
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Borrows the JSON half of a text finding, so strings here are written the same way as in the
// findings; the key is left empty because only the value is used.
std::string string_json(const std::string &text) { return text_finding("", text).json; }

std::string interval_text(double low, double high)
{
    // One unbounded end makes the whole interval a dash, which still fills its column.
    if (!std::isfinite(low) || !std::isfinite(high)) return "-";
    char text[40];
    std::snprintf(text, sizeof text, "%.3f..%.3f", low, high);
    return text;
}

} // namespace

std::string line_table(const std::vector<CaseCall> &calls, const std::string &contender_name)
{
    std::string text;
    char line[200];
    // The outer loop fixes the order of the tables whatever the order of the calls; within a table
    // the rows keep the order of the calls.
    for (const LibcFunction function : {LibcFunction::memcpy, LibcFunction::memmove, LibcFunction::memset}) {
        bool header = false;
        for (const CaseCall &call : calls) {
            if (call.probe_case.function != function) continue;
            // The heading waits for the first matching call, so a function without calls leaves no
            // empty table. The blank line before it is added only when an earlier table exists.
            if (!header) {
                text += std::string(text.empty() ? "" : "\n") + libc_function_name(function) +
                        ": ticks per call, medians over the trials; ratio: default / " + contender_name +
                        " per trial (above 1: faster), its 95% interval\n";
                std::snprintf(line, sizeof line, "%-6s %-9s %10s %12s %6s %13s %6s %s\n", "size", "placement",
                              "default", contender_name.c_str(), "ratio", "interval", "trials", "call");
                text += line;
                header = true;
            }
            // The widths must match those of the column heading above, or the columns drift apart.
            // snprintf cuts a row that outgrows the buffer, and its newline would go with it.
            std::snprintf(line, sizeof line, "%-6s %-9s %10.1f %12.1f %6.3f %13s %6zu %s\n",
                          size_text(call.probe_case.size).c_str(), placement_text(call.probe_case.placement).c_str(),
                          call.reference_ticks, call.contender_ticks, call.ratio,
                          interval_text(call.low, call.high).c_str(), call.trials, effect_call_name(call.call));
            text += line;
        }
    }
    return text;
}

std::string crossover_table(const TunableCandidate &candidate)
{
    // The role can be null for a name that has none; the heading then falls back to general words
    // and leaves the function out.
    const TunableRole *role = role_of(candidate.name);
    std::string text = candidate.name + ": " + (role ? role->strategy : "the strategy") +
                       " from the lowest value against never, " +
                       (role ? libc_function_name(role->function) : "") +
                       ", every placement of a size combined (the lowest ratio shown)\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %6s %13s %6s %s\n", "size", "ratio", "interval", "trials", "call");
    text += line;
    for (const SizeVerdict &verdict : candidate.verdicts) {
        std::snprintf(line, sizeof line, "%-6s %6.3f %13s %6zu %s\n", size_text(verdict.size).c_str(), verdict.ratio,
                      interval_text(verdict.low, verdict.high).c_str(), verdict.trials,
                      effect_call_name(verdict.call));
        text += line;
    }
    // A candidate without a value is still reported, as "none", with the reason in its `why`.
    return text + "candidate: " + (candidate.value ? std::to_string(*candidate.value) : "none") + " (" +
           candidate.why + ")\n";
}

std::string line_table_json(const std::vector<CaseCall> &calls)
{
    std::string text = "[";
    for (const CaseCall &call : calls) {
        // A size above 1 means something already follows the opening bracket, so a comma is due;
        // an empty list comes out as [].
        text += std::string(text.size() > 1 ? ", " : "") + "{\"function\": " +
                string_json(libc_function_name(call.probe_case.function)) +
                ", \"size\": " + std::to_string(call.probe_case.size) +
                ", \"placement\": " + string_json(placement_text(call.probe_case.placement)) +
                ", \"default\": " + number_json(call.reference_ticks) +
                ", \"recommended\": " + number_json(call.contender_ticks) + ", \"ratio\": " + number_json(call.ratio) +
                ", \"low\": " + number_json(call.low) + ", \"high\": " + number_json(call.high) +
                ", \"trials\": " + std::to_string(call.trials) +
                ", \"call\": " + string_json(effect_call_name(call.call)) + "}";
    }
    return text + "]";
}

std::string tunables_json(const std::vector<TunableReport> &tunables)
{
    std::string text = "{";
    for (const TunableReport &tunable : tunables) {
        // Built apart and left open: its closing bracket is added with the tunable's own closing
        // brace at the end of the entry.
        std::string crossover = "[";
        for (const SizeVerdict &verdict : tunable.candidate.verdicts)
            crossover += std::string(crossover.size() > 1 ? ", " : "") + "{\"size\": " +
                         std::to_string(verdict.size) + ", \"ratio\": " + number_json(verdict.ratio) +
                         ", \"low\": " + number_json(verdict.low) + ", \"high\": " + number_json(verdict.high) +
                         ", \"trials\": " + std::to_string(verdict.trials) +
                         ", \"call\": " + string_json(effect_call_name(verdict.call)) + "}";
        const std::optional<std::uint64_t> &value = tunable.candidate.value;
        // The candidate and the recommendation are separate: a candidate of 1048576 that was not
        // recommended prints "candidate": 1048576 and "recommended": null. Without a candidate
        // value both are null.
        text += std::string(text.size() > 1 ? ", " : "") + string_json(tunable.listed.name) +
                ": {\"default\": " + std::to_string(tunable.listed.value) +
                ", \"min\": " + std::to_string(tunable.listed.minimum) +
                ", \"max\": " + std::to_string(tunable.listed.maximum) +
                ", \"lowest_taken\": " + std::to_string(tunable.lowest_taken) +
                ", \"candidate\": " + (value ? std::to_string(*value) : "null") +
                ", \"recommended\": " + (value && tunable.recommended ? std::to_string(*value) : "null") +
                ", \"why\": " + string_json(tunable.candidate.why) + ", \"crossover\": " + crossover + "]}";
    }
    return text + "}";
}

std::vector<SelfCheckSweep> self_check_sweeps(const std::vector<CaseCall> &calls, double minimum_effect)
{
    std::vector<SelfCheckSweep> sweeps;
    for (const CaseCall &call : calls) {
        const std::string name = std::string(libc_function_name(call.probe_case.function)) + " at " +
                                 placement_text(call.probe_case.placement);
        // Sweeps are matched by name, so calls of one function and placement gather in one sweep
        // even when other placements come between them, as they do when the schedule goes size by
        // size.
        auto sweep = std::find_if(sweeps.begin(), sweeps.end(), [&](const SelfCheckSweep &s) { return s.name == name; });
        // Inserting may move the vector's storage, so the iterator is taken afresh from insert.
        if (sweep == sweeps.end()) sweep = sweeps.insert(sweeps.end(), {name, {}});
        // The fields are filled by position, so this order must follow the verdict's declaration.
        // The leader is always entered as a tie; the outcome is carried by the interval and the
        // call.
        sweep->verdicts.push_back({call.probe_case.size, call.reference_ticks, call.contender_ticks,
                                          call.ratio, minimum_effect, Leader::tie, call.low, call.high, call.trials,
                                          call.call});
    }
    return sweeps;
}
