// copylib_tune: measures on this machine, per size, every strategy a tuning
// plan can apply to fast_copy (its variant with ordinary or non-temporal
// stores, REP MOVSB, the medium path) and prints the plan that applies the
// fastest: COPYLIB_NONTEMPORAL_THRESHOLD, COPYLIB_STRING_MOVE and
// COPYLIB_MEDIUM_COPY.
//
// Usage: copylib_tune [--quick | --thorough] [--json | --env] [--max-size=BYTES]
//                     [--min-effect=PERCENT] [--self-check] [--libc] [--help]
// --libc measures the system C library's tunables instead
// (tools/tune/libc/libc_mode.h).
// Standard output: the tables, then one `key: value` per line (or, with
// --json, the same keys as one JSON object and nothing else; with --env,
// only the line that applies the plan, or nothing: then standard error says
// why). --self-check compares the variant with itself instead, and counts
// the sizes it called a lead or a loss. Standard error: a progress line.
// Exit status 0; 1 when the pool or a thread cannot be had, or the output
// cannot be written; 2 on a usage error (a line naming the option and the
// reason, then the usage). --quick and --thorough, --json and --env, and
// --self-check and --env exclude each other.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "copylib/copylib.h"
#include "copylib/processor/nontemporal_threshold_default.h"
#include "copylib/settings/byte_count_text.h"
#include "copylib/fast_copy_target.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"
#include "files/standard_output.h"
#include "measure/canary/canary.h"
#include "measure/resources/resource_refusal.h"
#include "measure/threads/processor_pinning.h"
#include "tools/tune/canary_rule.h"
#include "tools/tune/crossover.h"
#include "tools/tune/libc/libc_mode.h"
#include "tools/tune/percent_text.h"
#include "tools/tune/self_check.h"
#include "tools/tune/size_text.h"
#include "tools/tune/tune_schedule.h"
#include "tools/tune/tune_recommendation.h"
#include "tools/tune/tune_report.h"
#include "tools/tune/tune_sweeps.h"

namespace {

constexpr const char *usage = "usage: copylib_tune [--quick | --thorough] [--json | --env] [--max-size=BYTES]\n"
                              "                    [--min-effect=PERCENT] [--self-check] [--libc] [--help]\n";

// The medium path is measured up to here: it is built for a few KiB.
constexpr std::uint64_t medium_top = 16 * 1024;

// What the run found before measuring: the library's default threshold, the
// routines the strategies copy with, the memory it may take.
struct TuneContext {
    NontemporalThresholdDefault library_default;
    StrategyRoutines routines;
    std::uint64_t available;
    const char *medium_why_not; // why there is no medium path; "" when there is one
};

struct Options {
    TuneEffort effort = TuneEffort::normal;
    bool json = false;
    bool env = false; // only the line that applies the recommendation
    std::uint64_t max_size = 0; // for quick checks and tests: stop the sizes here
    double minimum_effect = default_minimum_effect;
    bool self_check = false; // the variant against itself
    bool libc = false;       // the C library's tunables instead (tools/tune/libc/libc_mode.h)
    bool help = false;
    bool quick = false;    // as given, for the conflict check
    bool thorough = false;
};

// Why an option was refused: it names the option and the reason.
std::string refusal_of(const char *argument, const std::string &reason)
{
    return std::string("copylib_tune: ") + argument + ": " + reason;
}

// Options that ask for two things at once.
std::string conflict_of(const Options &options)
{
    if (options.quick && options.thorough) return "--quick and --thorough ask for two efforts: give one";
    if (options.json && options.env)
        return "--json and --env ask for two outputs (every key as JSON, or only the line to apply): give one";
    if (options.self_check && options.env)
        return "--self-check has no plan to apply: --env prints only the line that applies one";
    return "";
}

// The options, or nullopt with `refusal` naming the option and the reason.
std::optional<Options> parse_options(int argc, char **argv, std::string &refusal)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        constexpr char max_size[] = "--max-size=";
        constexpr char min_effect[] = "--min-effect=";
        if (std::strcmp(argument, "--quick") == 0) {
            options.quick = true;
            options.effort = TuneEffort::quick;
        } else if (std::strcmp(argument, "--thorough") == 0) {
            options.thorough = true;
            options.effort = TuneEffort::thorough;
        } else if (std::strcmp(argument, "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(argument, "--env") == 0) {
            options.env = true;
        } else if (std::strcmp(argument, "--self-check") == 0) {
            options.self_check = true;
        } else if (std::strcmp(argument, "--libc") == 0) {
            options.libc = true;
        } else if (std::strcmp(argument, "--help") == 0) {
            options.help = true;
        } else if (std::strncmp(argument, min_effect, sizeof min_effect - 1) == 0) {
            const char *value = argument + sizeof min_effect - 1;
            const char *why = "";
            const std::optional<double> effect = parse_percent(value, &why);
            if (!effect) {
                refusal = refusal_of(argument, "'" + std::string(value) + "' " + why +
                                                   "; give a percentage above 0 and below 100 such as 2, 2.5 or 2.5%");
                return std::nullopt;
            }
            options.minimum_effect = *effect;
        } else if (std::strncmp(argument, max_size, sizeof max_size - 1) == 0) {
            const char *value = argument + sizeof max_size - 1;
            const ByteCount size = parse_byte_count(value);
            if (size.verdict != ByteCountVerdict::accepted) {
                refusal = refusal_of(argument, "'" + std::string(value) + "' " + byte_count_verdict_phrase(size.verdict) +
                                                   "; give a byte count such as 65536, 64K or 16M");
                return std::nullopt;
            }
            options.max_size = size.bytes;
        } else {
            refusal = refusal_of(argument, argument[0] == '-' ? "no such option" : "no argument is taken");
            return std::nullopt;
        }
    }
    if (const std::string conflict = conflict_of(options); !conflict.empty()) {
        refusal = "copylib_tune: " + conflict;
        return std::nullopt;
    }
    return options;
}

// MemAvailable from /proc/meminfo, in bytes; 0 when it cannot be read.
std::uint64_t available_memory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kibibytes = 0;
    std::string unit;
    while (meminfo >> key >> kibibytes >> unit) {
        if (key == "MemAvailable:") return kibibytes * 1024;
    }
    return 0;
}

// One line on standard error, rewritten in place on a terminal.
class ProgressLine {
public:
    explicit ProgressLine(std::size_t steps) : steps_(steps), terminal_(isatty(STDERR_FILENO) != 0) {}
    void operator()(const std::string &what)
    {
        ++done_;
        std::fprintf(stderr, terminal_ ? "\r\033[Kcopylib_tune: [%zu/%zu] %s" : "copylib_tune: [%zu/%zu] %s\n",
                     done_, steps_, what.c_str());
        std::fflush(stderr);
    }
    void finish()
    {
        if (terminal_) std::fprintf(stderr, "\r\033[K");
    }

private:
    std::size_t steps_;
    std::size_t done_ = 0;
    bool terminal_;
};

std::string range_text(const std::vector<LeadRange> &ranges)
{
    if (ranges.empty()) return "none";
    std::string text;
    for (const LeadRange &range : ranges) {
        if (!text.empty()) text += ", ";
        text += std::to_string(range.from) + ".." + std::to_string(range.to);
    }
    return text;
}

std::string size_cap_text(const TuneSchedule &plan, std::uint64_t available)
{
    const std::uint64_t top = plan.threshold_sizes.back();
    if (plan.capped_by_memory)
        return "memory: sizes stop at " + size_text(top) + ", short of " + size_text(plan.size_goal) +
               " (4 x the outermost cache), with " + size_text(available) + " available";
    if (plan.limited_by_request) return "requested: sizes stop at " + size_text(top);
    return "none";
}

std::string repetitions_text(const TuneSchedule &plan)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "trials until the intervals decide: at least %zu, for %.2g s a size (a walked size whose trials "
                  "are long: %zu trials' time, at most %.2g s)",
                  plan.minimum_trials, plan.seconds_per_size, plan.walked_trials, plan.most_seconds_per_size);
    std::string line = text;
    if (plan.run_seconds > 0) {
        std::snprintf(text, sizeof text,
                      "; no size more than what is left of %.0f s once each size after it has %.2g s",
                      plan.run_seconds, plan.seconds_per_size);
        line += text;
    }
    return line;
}

// What each sweep compares at a size, the first the reference.
struct SweepStrategies {
    StrategiesAt walked_single;
    StrategiesAt walked_all;
    StrategiesAt hot;
};

// Up to 128 bytes the AVX-512 variants copy as their 64-byte medium path
// does (the first and the last 64 bytes): nothing to measure there, and a
// lead read from the noise would start the path's range below sizes it was
// measured at.
std::uint64_t medium_contest_start(const StrategyRoutines &routines)
{
    return routines.medium == copy_medium_avx512 ? 129 : 0;
}

SweepStrategies tuning_strategies(const StrategyRoutines &routines)
{
    return {[](std::uint64_t) {
                return std::vector<Strategy>{Strategy::ordinary, Strategy::nontemporal, Strategy::string_move};
            },
            [](std::uint64_t) { return std::vector<Strategy>{Strategy::ordinary, Strategy::nontemporal}; },
            [medium = routines.medium != nullptr, medium_32 = routines.medium_32 != nullptr,
             medium_from = medium_contest_start(routines)](std::uint64_t size) {
                std::vector<Strategy> strategies{Strategy::ordinary, Strategy::string_move};
                if (medium && size >= medium_from && size <= medium_top) strategies.push_back(Strategy::medium);
                if (medium_32 && size <= medium_top) strategies.push_back(Strategy::medium_32);
                return strategies;
            }};
}

// The self-check: the variant against itself everywhere.
SweepStrategies self_check_strategies()
{
    const StrategiesAt twice = [](std::uint64_t) { return std::vector<Strategy>{Strategy::ordinary, Strategy::ordinary}; };
    return {twice, twice, twice};
}

// The canary is read before every size (between sizes and sweeps) and once
// at the end; a sweep's spread runs from the reading before its first size
// to the one after its last.
TuneMeasurements measure(const TuneSchedule &plan, ThreadTeam &team, const CopyPool &pool,
                         const StrategyRoutines &routines, const SweepStrategies &strategies, Canary &canary)
{
    const bool several = team.size() > 1;
    const std::size_t sizes = plan.threshold_sizes.size() * (several ? 2 : 1) + plan.hot_sizes.size();
    ProgressLine progress(sizes);
    RunTime time(plan.run_seconds, sizes, plan.seconds_per_size);
    const TuneProgress step = [&](const std::string &what) {
        canary.sample();
        progress(what);
    };
    TuneMeasurements measured;
    const std::size_t single_start = canary.log().mark();
    measured.walked_single = measure_walked(plan, team, pool, 1, strategies.walked_single, routines, time, step);
    const std::size_t all_start = canary.log().mark();
    measured.walked_all = several ? measure_walked(plan, team, pool, team.size(), strategies.walked_all, routines, time, step)
                                  : measured.walked_single;
    const std::size_t hot_start = canary.log().mark();
    measured.hot = measure_hot(plan, pool, strategies.hot, routines, time, step);
    canary.sample();
    progress.finish();
    const CanaryLog &log = canary.log();
    measured.canary = log.spread();
    measured.walked_single_canary = sweep_canary(log, {"the store-kind sweep on 1 thread", true, single_start, all_start});
    measured.walked_all_canary =
        sweep_canary(log, {"the store-kind sweep on " + std::to_string(team.size()) + " threads", true,
                           several ? all_start : single_start, hot_start});
    measured.hot_canary = sweep_canary(log, {"the same-blocks sweep", false, hot_start, log.mark() - 1});
    return measured;
}

std::string medium_routine_text(const StrategyRoutines &routines, const char *why_not)
{
    if (routines.medium == nullptr) return std::string("none: ") + why_not;
    return copy_routine_name(routines.medium);
}

std::vector<TuneFinding> findings_of(const TuneSchedule &plan, const TuneVerdicts &verdicts,
                                     const TuneRecommendation &recommendation, const CanarySpread &canary,
                                     const TuneContext &context)
{
    const std::string apply = apply_line(recommendation);
    return {
        text_finding("variant", copy_routine_name(context.routines.variant)),
        bytes_finding("outermost_cache", data_cache_size(0)),
        bytes_finding("default_nontemporal_threshold", context.library_default.bytes),
        text_finding("nontemporal_threshold_source",
                     nontemporal_threshold_source_name(context.library_default.source)),
        bytes_finding("processors", plan.processors),
        text_finding("sizes", range_text({{plan.threshold_sizes.front(), plan.threshold_sizes.back()}})),
        text_finding("size_cap", size_cap_text(plan, context.available)),
        bytes_finding("pool_bytes", plan.pool_bytes),
        text_finding("repetitions", repetitions_text(plan)),
        fraction_finding("measured_noise", verdicts.noise),
        fraction_finding("canary_spread_cache", canary.cache),
        fraction_finding("canary_spread_memory", canary.memory),
        optional_bytes_finding("nontemporal_from_single_thread", find_crossover(verdicts.stores_single).from),
        optional_bytes_finding("nontemporal_from_all_processors", find_crossover(verdicts.stores_all).from),
        optional_bytes_finding("recommended_nontemporal_threshold", recommendation.threshold.threshold),
        text_finding("recommendation_note", recommendation_note(recommendation)),
        text_finding("string_move_window", range_text(leading_ranges(verdicts.string_move_hot))),
        text_finding("medium_copy_routine", medium_routine_text(context.routines, context.medium_why_not)),
        text_finding("recommended_string_move", ranges_text(recommendation.string_move)),
        text_finding("recommended_medium_copy", ranges_text(recommendation.medium)),
        text_finding("apply", apply.empty() ? "none" : apply),
        fraction_finding("minimum_effect", verdicts.minimum_effect),
        bytes_finding("undecided_sizes", undecided_sizes(verdicts).size()),
    };
}

// Above the tables: whether the machine stayed the same machine while they
// were measured.
std::string canary_line(const CanarySpread &spread)
{
    return std::string("Canary (") + Canary::description() + "), slowest over fastest reading: " +
           canary_summary(spread) + ".\n\n";
}

void print_tables(const TuneVerdicts &verdicts, const TuneRecommendation &recommendation, const CanarySpread &canary,
                  unsigned processors)
{
    std::fputs(canary_line(canary).c_str(), stdout);
    std::fputs(store_kind_table({verdicts.stores_single, verdicts.stores_all, processors}).c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs(walked_string_move_table(verdicts.string_move_walked).c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs(hot_table({verdicts.string_move_hot, verdicts.medium_hot, recommendation.hot_choices}).c_str(), stdout);
    std::fputs("\n", stdout);
}

// The self-check's output: its table, then its keys (or the keys alone, as
// JSON).
void report_self_check(const TuneSchedule &plan, const TuneMeasurements &measured, const TuneContext &context, bool json)
{
    const std::vector<SelfCheckSweep> sweeps{
        {"stores, 1 thread", self_check_verdicts(measured.walked_single, plan.minimum_effect)},
        {"stores, " + std::to_string(plan.processors) + " threads",
         plan.processors > 1 ? self_check_verdicts(measured.walked_all, plan.minimum_effect)
                             : std::vector<SizeVerdict>{}},
        {"same blocks", self_check_verdicts(measured.hot, plan.minimum_effect)}};
    const SelfCheckCount count = count_self_check(sweeps);
    const std::vector<TuneFinding> findings{
        text_finding("variant", copy_routine_name(context.routines.variant)),
        bytes_finding("processors", plan.processors),
        text_finding("sizes", range_text({{plan.threshold_sizes.front(), plan.threshold_sizes.back()}})),
        fraction_finding("minimum_effect", plan.minimum_effect),
        fraction_finding("canary_spread_cache", measured.canary.cache),
        fraction_finding("canary_spread_memory", measured.canary.memory),
        bytes_finding("self_check_sizes", count.sizes),
        bytes_finding("self_check_false_calls", count.false_calls),
        bytes_finding("self_check_undecided", count.undecided),
    };
    if (json) {
        std::fputs(findings_as_json(findings).c_str(), stdout);
        return;
    }
    std::fputs(canary_line(measured.canary).c_str(), stdout);
    std::fputs(self_check_table(sweeps).c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs(findings_as_lines(findings).c_str(), stdout);
}

// The run once its options are read; main checks that its output arrived.
int run(int argc, char **argv)
{
    std::string refusal;
    const std::optional<Options> options = parse_options(argc, argv, refusal);
    if (!options) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        std::fputs(usage, stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (options->libc)
        return run_libc_mode({options->effort, options->json, options->env, options->max_size,
                              options->minimum_effect, options->self_check});
    // Bind the variant and note the library's own default before any change.
    unsigned char unused = 0;
    fast_copy(&unused, &unused, 0);
    TuneContext context{{set_nontemporal_threshold(0), nontemporal_threshold_default().source},
                        {select_copy_variant(), nullptr},
                        available_memory(),
                        ""};
    context.routines.medium = medium_copy_for(context.routines.variant, &context.medium_why_not);
    // Where both medium widths run, both are measured and the plan picks per range.
    const CopyFunction medium_32 = medium_copy_of_width(context.routines.variant, 32, nullptr);
    if (context.routines.medium != medium_32) context.routines.medium_32 = medium_32;

    ThreadTeam team(allowed_processors());
    TuneSchedule plan =
        make_tune_schedule(options->effort, {data_cache_size(0), team.size(), context.available}, options->max_size);
    plan.minimum_effect = options->minimum_effect;
    // The medium path's first contested count is measured too: the half
    // octaves skip from 128 to 192, and a range that begins right past the
    // short path is bound in the shape that reaches it soonest.
    if (const std::uint64_t first = medium_contest_start(context.routines); first != 0) add_hot_size(plan, first);
    const CopyPool pool(plan.pool_bytes, team);
    if (pool.bytes() == 0) {
        std::fprintf(stderr, "copylib_tune: cannot allocate a pool of %llu bytes\n",
                     static_cast<unsigned long long>(plan.pool_bytes));
        return 1;
    }
    Canary canary(context.routines.variant);
    if (options->self_check) {
        const TuneMeasurements measured = measure(plan, team, pool, context.routines, self_check_strategies(), canary);
        report_self_check(plan, measured, context, options->json);
        return 0;
    }
    const TuneMeasurements measured =
        measure(plan, team, pool, context.routines, tuning_strategies(context.routines), canary);
    const TuneVerdicts verdicts = judge_measurements(measured, plan.minimum_effect);
    const TuneRecommendation recommendation = recommend(plan, measured, verdicts);
    if (options->env) {
        // Standard output stays empty for eval when nothing is recommended;
        // standard error says so, and why.
        const std::string apply = apply_line(recommendation);
        if (!apply.empty()) std::printf("%s\n", apply.c_str());
        else std::fprintf(stderr, "copylib_tune: nothing applied: %s\n", recommendation_note(recommendation).c_str());
        return 0;
    }
    std::vector<TuneFinding> findings = findings_of(plan, verdicts, recommendation, measured.canary, context);
    // For charts: the tables, in the JSON form only.
    findings.push_back({"tables", "",
                        tables_json({{verdicts.stores_single, verdicts.stores_all, team.size()},
                                     verdicts.string_move_walked,
                                     {verdicts.string_move_hot, verdicts.medium_hot, recommendation.hot_choices}})});
    if (options->json) {
        std::fputs(findings_as_json(findings).c_str(), stdout);
    } else {
        print_tables(verdicts, recommendation, measured.canary, team.size());
        std::fputs(findings_as_lines(findings).c_str(), stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Memory or a thread refused: one line that names it, and exit status 1.
    end_on_resource_refusal("copylib_tune");
    const int status = run(argc, argv);
    // A full disk or a closed pipe: the plan did not arrive, so no success.
    return standard_output_status("copylib_tune") != 0 ? 1 : status;
}
