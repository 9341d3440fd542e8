/*
 * Builds strings and nothing else: verdicts become aligned text tables or one-line JSON, and
 * findings become lines or a JSON object, while printing is left to the caller. Text rows are put
 * together from shared cell helpers and headings, then lose their trailing spaces. JSON is joined
 * by hand, so strings have to pass through json_string and possibly missing bounds through a check
 * that turns them into null. A finding is spelled for both outputs when it is made, which lets the
 * two findings functions at the end simply join what they are given. No state is kept between
 * calls.
 */
#include "tools/tune/tune_report.h"

#include <cmath>
#include <cstdio>

#include "measure/canary/canary_log.h"
#include "tools/tune/size_text.h"

namespace {

// Escapes quotes, backslashes and control characters below 0x20, and adds the surrounding quotes.
// Other bytes are copied as they are, so UTF-8 text passes through unchanged.
std::string json_string(const std::string &text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The values go to snprintf as they are: their types must match the pattern, and a std::string has
// to be passed as c_str(). A result beyond 255 characters is cut there, which is why the long
// introductions of the tables are not built with it.
std::string format(const char *pattern, auto... values)
{
    char line[256];
    std::snprintf(line, sizeof line, pattern, values...);
    return line;
}

// Table rows end at their last character.
std::string without_trailing_spaces(std::string line)
{
    // For "4K  " the last other character is at 1, so erasing starts at 2. A line that is empty or
    // all spaces finds none and becomes a bare newline.
    const std::size_t end = line.find_last_not_of(' ');
    line.erase(end == std::string::npos ? 0 : end + 1);
    return line + "\n";
}

// The caller's names must be in the order in which the verdict's two sides were compared, or the
// wrong side is named as leader.
const char *leader_name(Leader leader, const char *first, const char *second)
{
    switch (leader) {
    case Leader::first: return first;
    case Leader::second: return second;
    case Leader::tie: break;
    }
    return "within noise";
}

// In the tables: a tie says whether its interval decided.
const char *call_text(const SizeVerdict &verdict, const char *first, const char *second)
{
    if (verdict.leader != Leader::tie) return leader_name(verdict.leader, first, second);
    // Any call on a tie other than equivalent reads as undecided here; the JSON form gives the
    // call's own name as well.
    return verdict.call == EffectCall::equivalent ? "equivalent" : "undecided";
}

// A bound that is infinite or not a number shows as a dash, so an interval without bounds reads
// "-..-".
std::string bound_text(double value) { return std::isfinite(value) ? format("%.3f", value) : std::string("-"); }

// The ratio, its interval, the trials behind it and the minimum effect.
std::string interval_cells(const SizeVerdict &verdict)
{
    // Both bounds are joined before padding, so that they fill one cell: "0.950..1.050" takes
    // exactly its 12 characters.
    const std::string interval = bound_text(verdict.low) + ".." + bound_text(verdict.high);
    return format("%6.3f %-12s %6zu %5.1f%%", verdict.ratio, interval.c_str(), verdict.trials, 100 * verdict.margin);
}

// Names the columns of interval_cells in their order; the headings of all three text tables use
// it, so the two have to change together.
constexpr const char *interval_header = "ratio interval     trials effect";

// One half of a row in the store table, used for one thread and for all processors alike. The last
// cell is as wide as "non-temporal", the longest text it can hold.
std::string store_kind_cells(const SizeVerdict &verdict)
{
    return format("%9.2f %13.2f %s %-12s", verdict.first_median, verdict.second_median,
                  interval_cells(verdict).c_str(), call_text(verdict, "ordinary", "non-temporal"));
}

} // namespace

TuneFinding bytes_finding(const std::string &key, std::uint64_t bytes)
{
    return {key, std::to_string(bytes), std::to_string(bytes)};
}

TuneFinding optional_bytes_finding(const std::string &key, const std::optional<std::uint64_t> &bytes)
{
    return bytes ? bytes_finding(key, *bytes) : TuneFinding{key, "none", "null"};
}

// With an empty text the finding still appears in the JSON object, as an empty string, but
// findings_as_lines leaves it out.
TuneFinding text_finding(const std::string &key, const std::string &text) { return {key, text, json_string(text)}; }

TuneFinding fraction_finding(const std::string &key, double fraction)
{
    return {key, percent_text(fraction), std::to_string(fraction)};
}

std::string store_kind_table(const StoreKindTable &table)
{
    std::string text = "Stores beyond the caches: bytes per tick, median of the trials; ratio: median of\n"
                       "non-temporal / ordinary over the trials, with its 95% interval; a leader needs the\n"
                       "whole interval beyond 1 by more than the minimum effect.\n";
    const std::string header = format("%9s %13s %s %-12s", "ordinary", "non-temporal", interval_header, "leader");
    // "1 thread" is padded to the full width of one half's heading, so that the title of the
    // second half starts right above its own columns.
    text += without_trailing_spaces(format("%-6s %-*s  %s", "", static_cast<int>(header.size()), "1 thread",
                                           (std::to_string(table.processors) + " threads at once").c_str()));
    text += without_trailing_spaces(format("%-6s %s  %s", "size", header.c_str(), header.c_str()));
    for (std::size_t i = 0; i < table.single_thread.size(); ++i) {
        // The two sweeps are paired by position, not by size, so both lists must hold the same
        // sizes in the same order. Where the second list is shorter, the right half stays blank;
        // entries it has beyond the first list are not shown.
        const std::string all =
            i < table.all_processors.size() ? store_kind_cells(table.all_processors[i]) : std::string();
        text += without_trailing_spaces(format("%-6s %s  %s", size_text(table.single_thread[i].size).c_str(),
                                               store_kind_cells(table.single_thread[i]).c_str(), all.c_str()));
    }
    return text;
}

std::string walked_string_move_table(const std::vector<SizeVerdict> &verdicts)
{
    std::string text = "String move beyond the caches, 1 thread, the same walk: bytes per tick, median;\n"
                       "ratio: rep_movsb / the faster store kind of each trial.\n";
    text += without_trailing_spaces(format("%-6s %10s %10s %s %s", "size", "stores", "rep_movsb", interval_header, "leader"));
    for (const SizeVerdict &verdict : verdicts) {
        text += format("%-6s %10.2f %10.2f %s %s\n", size_text(verdict.size).c_str(), verdict.first_median,
                       verdict.second_median, interval_cells(verdict).c_str(),
                       call_text(verdict, "stores", "rep_movsb"));
    }
    return text;
}

namespace {

// Tells what the plan column shows for a size, for the text table and the JSON rows alike. The
// ordinary strategy is called "variant" here, as in the heading of the hot table.
const char *choice_at(const std::vector<SizeChoice> &choices, std::uint64_t size)
{
    for (const SizeChoice &choice : choices)
        if (choice.size == size) return choice.strategy == Strategy::ordinary ? "variant" : strategy_name(choice.strategy);
    // A size without a choice is not decided by the hot sweep.
    return "(walked)";
}

} // namespace

std::string hot_table(const HotTable &table)
{
    std::string text = "The same blocks again and again, 1 thread: bytes per tick, median; ratios: each\n"
                       "strategy / the variant over the trials, with its 95% interval and its call;\n"
                       "plan: what the recommended plan applies at the size (the walked sweep decides\n"
                       "from its first size on).\n";
    const std::string strategy_header = format("%s %-10s", interval_header, "call");
    text += without_trailing_spaces(format("%-6s %9s %10s %s %9s %s %s", "size", "variant", "rep_movsb",
                                           strategy_header.c_str(), "medium", strategy_header.c_str(), "plan"));
    const auto strategy_cells = [](const SizeVerdict &verdict) {
        return format("%s %-10s", interval_cells(verdict).c_str(), effect_call_name(verdict.call));
    };
    for (const SizeVerdict &verdict : table.string_move) {
        // Looked up by size rather than by position, because the medium path may have been
        // measured at only some of the sizes; null means it was not.
        const SizeVerdict *medium = verdict_at(table.medium, verdict.size);
        // Without a medium verdict, dashes padded to the width of the headings hold the place, so
        // that the plan does not slide left under them.
        const std::string medium_cells =
            medium ? format("%9.2f %s", medium->second_median, strategy_cells(*medium).c_str())
                   : format("%9s %-*s", "-", static_cast<int>(strategy_header.size()), "-");
        text += without_trailing_spaces(format("%-6s %9.2f %10.2f %s %s %s", size_text(verdict.size).c_str(),
                                               verdict.first_median, verdict.second_median,
                                               strategy_cells(verdict).c_str(), medium_cells.c_str(),
                                               choice_at(table.choices, verdict.size)));
    }
    return text;
}

namespace {

// Six significant digits, so 1234567 becomes 1.23457e+06, which JSON accepts. The value must be
// finite, since "inf" and "nan" are not JSON numbers.
std::string json_number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// "low", "high", "trials", "call" (each with `suffix`): null where the
// bound is missing or nothing was measured.
std::string interval_json(const SizeVerdict *verdict, const std::string &suffix)
{
    // Tests the verdict first, so the 0 passed in place of a missing verdict's bound comes out as
    // null and never as a measured zero.
    const auto bound = [&](double value) {
        return verdict && std::isfinite(value) ? json_number(value) : std::string("null");
    };
    // Yields members without braces, to be placed inside a row's object. The suffix keeps two
    // intervals apart in one object: "_medium" turns "low" into "low_medium".
    return "\"low" + suffix + "\": " + bound(verdict ? verdict->low : 0) + ", \"high" + suffix +
           "\": " + bound(verdict ? verdict->high : 0) + ", \"trials" + suffix +
           "\": " + (verdict ? std::to_string(verdict->trials) : "null") + ", \"call" + suffix +
           "\": " + (verdict ? json_string(effect_call_name(verdict->call)) : "null");
}

std::string interval_json(const SizeVerdict &verdict, const std::string &suffix)
{
    return interval_json(&verdict, suffix);
}

// One verdict's cells: its size, both medians under the given names, the
// ratio, the margin and the leader.
std::string verdict_json(const SizeVerdict &verdict, const char *first, const char *second, const char *first_leader,
                         const char *second_leader)
{
    // Keys and leader names are separate parameters because they can differ: the key is
    // "nontemporal" where the leader reads "non-temporal".
    return "{\"size\": " + std::to_string(verdict.size) + ", " + json_string(first) + ": " +
           json_number(verdict.first_median) + ", " + json_string(second) + ": " + json_number(verdict.second_median) +
           ", \"ratio\": " + json_number(verdict.ratio) + ", \"margin\": " + json_number(verdict.margin) +
           ", \"leader\": " + json_string(leader_name(verdict.leader, first_leader, second_leader)) + ", " +
           interval_json(verdict, "") + "}";
}

// row_json must return a std::string holding one complete JSON value. The comma goes before each
// row but the first, so no rows give "[]".
template <typename Row>
std::string json_array(const std::vector<Row> &rows, const auto &row_json)
{
    std::string text = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) text += (i == 0 ? "" : ", ") + row_json(rows[i]);
    return text + "]";
}

// Every row has the same keys: where the medium path was not measured, its fields are null instead
// of being left out.
std::string hot_row_json(const HotTable &table, const SizeVerdict &verdict)
{
    const SizeVerdict *medium = verdict_at(table.medium, verdict.size);
    return "{\"size\": " + std::to_string(verdict.size) + ", \"variant\": " + json_number(verdict.first_median) +
           ", \"rep_movsb\": " + json_number(verdict.second_median) + ", \"ratio_rep_movsb\": " +
           json_number(verdict.ratio) + ", \"margin_rep_movsb\": " + json_number(verdict.margin) +
           ", \"medium\": " + (medium ? json_number(medium->second_median) : "null") + ", \"ratio_medium\": " +
           (medium ? json_number(medium->ratio) : "null") + ", \"margin_medium\": " +
           (medium ? json_number(medium->margin) : "null") + ", \"plan\": " +
           json_string(choice_at(table.choices, verdict.size)) + ", " + interval_json(verdict, "_rep_movsb") + ", " +
           interval_json(medium, "_medium") + "}";
}

} // namespace

std::string tables_json(const TuneTables &tables)
{
    const auto store_row = [](const SizeVerdict &verdict) {
        return verdict_json(verdict, "ordinary", "nontemporal", "ordinary", "non-temporal");
    };
    const auto walked_row = [](const SizeVerdict &verdict) {
        return verdict_json(verdict, "stores", "rep_movsb", "stores", "rep_movsb");
    };
    // Needs the whole hot table, not just its verdict, to find the medium verdict and the plan's
    // choice for the same size.
    const auto hot_row = [&](const SizeVerdict &verdict) { return hot_row_json(tables.hot, verdict); };
    return "{\"stores_single\": " + json_array(tables.stores.single_thread, store_row) +
           ", \"stores_all\": " + json_array(tables.stores.all_processors, store_row) +
           ", \"string_move_walked\": " + json_array(tables.string_move_walked, walked_row) +
           ", \"hot\": " + json_array(tables.hot.string_move, hot_row) + "}";
}

std::string findings_as_lines(const std::vector<TuneFinding> &findings)
{
    std::string text;
    for (const TuneFinding &finding : findings) {
        // A finding meant for JSON alone has an empty text and is skipped here, key included.
        if (!finding.text.empty()) text += finding.key + ": " + finding.text + "\n";
    }
    return text;
}

std::string findings_as_json(const std::vector<TuneFinding> &findings)
{
    std::string text = "{";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // The key is quoted and escaped here, but the value is inserted as it stands, so it must
        // already be valid JSON. Keys are not checked for duplicates.
        text += (i == 0 ? "\n  " : ",\n  ") + json_string(findings[i].key) + ": " + findings[i].json;
    }
    return text + "\n}\n";
}
