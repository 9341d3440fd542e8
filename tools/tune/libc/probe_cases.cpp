/*
 * Spells probe cases as text, parses them back, and matches a probe's answer lines to the cases it
 * was asked for. The reader of the answers joins each line's first three words with colons and
 * hands them to the case parser, so an answer passes the same rules as a case typed on the command
 * line. What fails to parse comes back as nullopt, or as a figure left at 0.
 */
#include "tools/tune/libc/probe_cases.h"

#include <sstream>

#include "tools/tune/libc/tunables_list.h"

const char *libc_function_name(LibcFunction function)
{
    switch (function) {
    case LibcFunction::memmove: return "memmove";
    case LibcFunction::memset: return "memset";
    // Leaving the switch here lets the final return also serve a value outside the enumerators, so
    // the result is never null.
    case LibcFunction::memcpy: break;
    }
    return "memcpy";
}

std::string placement_text(std::uint64_t placement)
{
    return placement == walked ? "walk" : std::to_string(placement);
}

std::string probe_case_text(const ProbeCase &probe_case)
{
    return std::string(libc_function_name(probe_case.function)) + ":" + std::to_string(probe_case.size) + ":" +
           placement_text(probe_case.placement);
}

namespace {

std::optional<LibcFunction> function_named(const std::string &name)
{
    // Names are compared with what libc_function_name writes, so a function added to the enum must
    // join this list before its name parses.
    for (const LibcFunction function : {LibcFunction::memcpy, LibcFunction::memmove, LibcFunction::memset})
        if (name == libc_function_name(function)) return function;
    return std::nullopt;
}

std::optional<std::uint64_t> placement_of(const std::string &text)
{
    if (text == "walk") return walked;
    const std::optional<std::uint64_t> bytes = parse_tunable_number(text);
    // 4095 is the largest offset taken. The bound also keeps the number equal to `walked` from
    // passing as a byte count.
    if (!bytes || *bytes >= 4096) return std::nullopt;
    return bytes;
}

} // namespace

std::optional<ProbeCase> parse_probe_case(const std::string &text)
{
    const std::size_t first = text.find(':');
    // A missing first colon is carried over as npos, so the one test below covers both colons.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const std::optional<LibcFunction> function = function_named(text.substr(0, first));
    const std::optional<std::uint64_t> size = parse_tunable_number(text.substr(first + 1, second - first - 1));
    // A third colon ends up in this last piece, as in "0:1", and is refused there as no number.
    const std::optional<std::uint64_t> placement = placement_of(text.substr(second + 1));
    if (!function || !size || *size == 0 || !placement) return std::nullopt;
    return ProbeCase{*function, *size, *placement};
}

std::vector<double> parse_probe_output(const std::string &text, const std::vector<ProbeCase> &cases)
{
    std::vector<double> ticks(cases.size(), 0);
    std::istringstream lines(text);
    std::string line;
    for (std::size_t i = 0; i < cases.size() && std::getline(lines, line); ++i) {
        std::istringstream words(line);
        std::string function, size, placement;
        double value = 0;
        // A line that does not read still uses up its case's turn, which keeps later lines level
        // with their cases.
        if (!(words >> function >> size >> placement >> value)) continue;
        const std::optional<ProbeCase> answered = parse_probe_case(function + ":" + size + ":" + placement);
        if (answered && *answered == cases[i] && value > 0) ticks[i] = value;
    }
    return ticks;
}
