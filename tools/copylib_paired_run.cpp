// copylib_paired_run: a whole command timed with and without some
// environment assignments (GLIBC_TUNABLES=…, LD_PRELOAD=…), in pairs whose
// order is shuffled, each pair's two runs back to back so that a slow spell
// of a shared machine meets both; the median of the pairs' ratios of wall
// time with its 95% interval, and a verdict.
//
// Usage: copylib_paired_run [--runs N] [--json] --env NAME=VALUE [--env NAME=VALUE]... -- COMMAND [ARGS...]
// The command's standard output and error are thrown away, its input is
// /dev/null. Standard output: `key: value` lines, or one JSON object.
// Exit status 0; 1 when a run of the command fails (not started, a signal,
// an exit status other than 0); 2 on a usage error.
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "measure/compare/comparison.h"
#include "tools/paired_run/paired_run.h"
#include "tools/tune/tune_report.h"

namespace {

constexpr const char *usage = "usage: copylib_paired_run [--runs N] [--json] --env NAME=VALUE [--env NAME=VALUE]... "
                              "-- COMMAND [ARGS...]\n";

// Without --runs: until the interval decides, from 12 pairs, within this.
constexpr double budget_seconds = 120;

struct RunFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

ContenderTiming timing_of(const std::vector<std::string> &command, std::vector<std::string> environment,
                          const char *which)
{
    return [&command, environment = std::move(environment), which] {
        const ChildRun run = run_child(command, environment, false, false);
        if (run.exit_status != 0)
            throw RunFailed(std::string("the command ") +
                            (run.exit_status == 127 ? "could not be started or exited with status 127"
                             : run.exit_status < 0  ? "ended by a signal"
                                                    : "exited with status " + std::to_string(run.exit_status)) +
                            " (" + which + ")");
        return run.seconds;
    };
}

} // namespace

int main(int argc, char **argv)
{
    const ParsedPairedRun parsed = parse_paired_run(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "copylib_paired_run: %s\n%s", parsed.refusal.c_str(), usage);
        return 2;
    }
    const PairedRunOptions &options = *parsed.options;
    if (options.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::vector<std::string> settings;
    for (const EnvironmentChange &change : options.assignments) settings.push_back(change.name + "=" + change.value);
    ComparisonOptions comparison;
    comparison.seed = std::random_device{}();
    comparison.stopping = options.runs != 0 ? StoppingRule{options.runs, options.runs, 1e30}
                                            : StoppingRule{12, 1000000, budget_seconds};
    Comparison result;
    try {
        result = compare_contenders({{"without", timing_of(options.command, changed_environment({}), "without")},
                                     {"with", timing_of(options.command, changed_environment(options.assignments),
                                                        "with the assignments")}},
                                    comparison);
    } catch (const RunFailed &failure) {
        std::fprintf(stderr, "copylib_paired_run: %s: %s\n", failure.what(), joined(options.command).c_str());
        return 1;
    }
    const PairedSummary summary = summarise_pairs(result.times[0], result.times[1], comparison.minimum_effect);
    const std::vector<TuneFinding> findings{
        text_finding("command", joined(options.command)),
        text_finding("environment", joined(settings)),
        bytes_finding("pairs", summary.pairs),
        text_finding("stopped", stop_reason_name(result.stopped_by)),
        {"median_without_seconds", std::to_string(summary.median_without), std::to_string(summary.median_without)},
        {"median_with_seconds", std::to_string(summary.median_with), std::to_string(summary.median_with)},
        {"ratio_with_over_without", std::to_string(summary.ratio), std::to_string(summary.ratio)},
        {"ratio_low", std::to_string(summary.low), summary.pairs >= 6 ? std::to_string(summary.low) : "null"},
        {"ratio_high", std::to_string(summary.high), summary.pairs >= 6 ? std::to_string(summary.high) : "null"},
        fraction_finding("minimum_effect", comparison.minimum_effect),
        text_finding("verdict", summary.verdict),
    };
    std::fputs((options.json ? findings_as_json(findings) : findings_as_lines(findings)).c_str(), stdout);
    return 0;
}
