/*
 * Turns a command line into options for a paired timing, and turns the timed pairs into a summary.
 * Parsing stops at the first bad argument and hands back a reason instead of options. The summary
 * forms one ratio of times for each usable pair, and the call made on those ratios, turned round,
 * becomes the verdict.
 */
#include "tools/paired_run/paired_run.h"

#include <cctype>

#include "measure/compare/effect_call.h"
#include "measure/compare/median_interval.h"
#include "tools/tune/libc/tunables_list.h"

namespace {

bool variable_name(const std::string &name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

ParsedPairedRun refused(const std::string &why) { return {std::nullopt, why}; }

} // namespace

ParsedPairedRun parse_paired_run(const std::vector<std::string> &arguments)
{
    PairedRunOptions options;
    std::size_t i = 0;
    for (; i < arguments.size() && arguments[i] != "--"; ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--runs" || argument == "--env") {
            if (i + 1 >= arguments.size()) return refused(argument + " needs a value");
            // `argument` still refers to the option, as it was bound before this step. The next
            // word is taken as the value whatever it looks like: `--env --json` is refused for its
            // missing `=`.
            const std::string &value = arguments[++i];
            if (argument == "--runs") {
                const std::optional<std::uint64_t> runs = parse_tunable_number(value);
                if (!runs || *runs < 6 || *runs > 100000) return refused("--runs takes a count from 6 to 100000");
                options.runs = *runs;
                continue;
            }
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || !variable_name(value.substr(0, equals)))
                return refused("--env takes NAME=VALUE, NAME a variable's name");
            // Split at the first `=`: `A=b=c` sets A to `b=c`, and `A=` sets it to nothing rather
            // than removing it.
            options.assignments.push_back({value.substr(0, equals), value.substr(equals + 1)});
        } else {
            return refused("unknown option " + argument);
        }
    }
    // Help needs neither an assignment nor a command, but a bad option before `--` has already
    // been refused.
    if (options.help) return {options, ""};
    if (options.assignments.empty()) return refused("at least one --env NAME=VALUE");
    // Covers both a missing `--` (i equals the size) and one with nothing after it.
    if (i + 1 >= arguments.size()) return refused("a command after --");
    options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
    return {options, ""};
}

PairedSummary summarise_pairs(const std::vector<double> &without, const std::vector<double> &with,
                              double minimum_effect)
{
    std::vector<double> ratios;
    // A pair with a time of zero or less gives no ratio, though its times still enter the two
    // medians below.
    for (std::size_t p = 0; p < without.size() && p < with.size(); ++p)
        if (without[p] > 0 && with[p] > 0) ratios.push_back(with[p] / without[p]);
    const MedianInterval ratio = median_interval(ratios);
    // A ratio of times: below 1 the command is faster with the assignments,
    // the opposite of the engine's ratios of speeds.
    const char *verdict = "undecided";
    // With 2.0 s without and 1.5 s with, the ratio is 0.75; read as speeds that is slower, so the
    // verdict is "faster".
    switch (call_effect(ratio, minimum_effect)) {
    case EffectCall::faster: verdict = "slower"; break;
    case EffectCall::slower: verdict = "faster"; break;
    case EffectCall::equivalent: verdict = "same"; break;
    case EffectCall::undecided: break;
    }
    return {ratio.count, median_interval(without).median, median_interval(with).median, ratio.median, ratio.low,
            ratio.high, verdict};
}
