// copylib_tune: measures on this machine where non-temporal stores start to
// pay for fast_copy's variant and where REP MOVSB beats it, and prints the
// threshold to give the library through COPYLIB_NONTEMPORAL_THRESHOLD.
//
// Usage: copylib_tune [--quick | --thorough] [--json] [--max-size=BYTES]
// Standard output: the tables, then one `key: value` per line (or, with
// --json, the same keys as one JSON object and nothing else). Standard error:
// a progress line. Exit status 0; 1 when the pool cannot be allocated; 2 on
// a usage error.
#include <cstdint>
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
#include "copylib/variant_names.h"
#include "measure/canary/canary.h"
#include "measure/threads/processor_pinning.h"
#include "tools/tune/canary_rule.h"
#include "tools/tune/crossover.h"
#include "tools/tune/size_text.h"
#include "tools/tune/tune_plan.h"
#include "tools/tune/tune_report.h"
#include "tools/tune/tune_sweeps.h"

namespace {

constexpr const char *usage = "usage: copylib_tune [--quick | --thorough] [--json] [--max-size=BYTES]\n";

struct Options {
    TuneEffort effort = TuneEffort::normal;
    bool json = false;
    std::uint64_t max_size = 0; // for quick checks and tests: stop the sizes here
};

std::optional<Options> parse_options(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        constexpr char max_size[] = "--max-size=";
        if (std::strcmp(argument, "--quick") == 0) {
            options.effort = TuneEffort::quick;
        } else if (std::strcmp(argument, "--thorough") == 0) {
            options.effort = TuneEffort::thorough;
        } else if (std::strcmp(argument, "--json") == 0) {
            options.json = true;
        } else if (std::strncmp(argument, max_size, sizeof max_size - 1) == 0) {
            const ByteCount size = parse_byte_count(argument + sizeof max_size - 1);
            if (size.verdict != ByteCountVerdict::accepted) return std::nullopt;
            options.max_size = size.bytes;
        } else {
            return std::nullopt;
        }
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

std::string range_text(const std::vector<SizeRange> &ranges)
{
    if (ranges.empty()) return "none";
    std::string text;
    for (const SizeRange &range : ranges) {
        if (!text.empty()) text += ", ";
        text += std::to_string(range.from) + ".." + std::to_string(range.to);
    }
    return text;
}

std::string size_cap_text(const TunePlan &plan, std::uint64_t available)
{
    const std::uint64_t top = plan.threshold_sizes.back();
    if (plan.capped_by_memory)
        return "memory: sizes stop at " + size_text(top) + ", short of " + size_text(plan.size_goal) +
               " (4 x the outermost cache), with " + size_text(available) + " available";
    if (plan.limited_by_request) return "requested: sizes stop at " + size_text(top);
    return "none";
}

std::string repetitions_text(const TunePlan &plan)
{
    return std::to_string(plan.repetitions_small) + " up to 64M, " + std::to_string(plan.repetitions_medium) +
           " up to 512M, " + std::to_string(plan.repetitions_large) + " beyond";
}

struct Measurements {
    std::vector<SizeSamples> single_thread;
    std::vector<SizeSamples> all_processors;
    std::vector<SizeSamples> string_move;
    CanarySpread canary;             // over the whole run
    SweepCanary single_thread_canary; // over each sweep
    SweepCanary all_processors_canary;
    SweepCanary string_move_canary;
};

// The canary is read before every size (between sizes and sweeps) and once
// at the end; a sweep's spread runs from the reading before its first size
// to the one after its last.
Measurements measure(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool, Canary &canary)
{
    const bool several = team.size() > 1;
    ProgressLine progress(plan.threshold_sizes.size() * (several ? 2 : 1) + plan.string_move_sizes.size());
    const TuneProgress step = [&](const std::string &what) {
        canary.sample();
        progress(what);
    };
    Measurements measured;
    const std::size_t single_start = canary.log().mark();
    measured.single_thread = measure_store_kinds(plan, team, pool, 1, step);
    const std::size_t all_start = canary.log().mark();
    measured.all_processors =
        several ? measure_store_kinds(plan, team, pool, team.size(), step) : measured.single_thread;
    const std::size_t string_start = canary.log().mark();
    measured.string_move = measure_string_move(plan, team, pool, step);
    canary.sample();
    progress.finish();
    const CanaryLog &log = canary.log();
    measured.canary = log.spread();
    const std::size_t end = log.mark() - 1;
    measured.single_thread_canary = sweep_canary(log, {"the store-kind sweep on 1 thread", true, single_start, all_start});
    measured.all_processors_canary =
        sweep_canary(log, {"the store-kind sweep on " + std::to_string(team.size()) + " threads", true,
                           several ? all_start : single_start, string_start});
    measured.string_move_canary = sweep_canary(log, {"the string-move sweep", false, string_start, end});
    return measured;
}

struct Verdicts {
    double noise;
    std::vector<SizeVerdict> single_thread;
    std::vector<SizeVerdict> all_processors;
    std::vector<SizeVerdict> string_move;
    // Why each sweep's answer may not be recommended ("" when it may).
    std::string store_kinds_objection;
    std::string string_move_objection;
    CanarySpread canary;
};

// The first objection of several, or "".
std::string first_of(std::initializer_list<std::string> objections)
{
    for (const std::string &objection : objections)
        if (!objection.empty()) return objection;
    return "";
}

Verdicts judge(const Measurements &measured)
{
    Verdicts verdicts;
    verdicts.noise = run_noise({measured.single_thread, measured.all_processors, measured.string_move});
    verdicts.single_thread = judge_sizes(measured.single_thread, verdicts.noise);
    verdicts.all_processors = judge_sizes(measured.all_processors, verdicts.noise);
    verdicts.string_move = judge_sizes(measured.string_move, verdicts.noise);
    const double margin = lead_margin(verdicts.noise);
    verdicts.store_kinds_objection = first_of({canary_objection(measured.single_thread_canary, margin),
                                               canary_objection(measured.all_processors_canary, margin)});
    verdicts.string_move_objection = canary_objection(measured.string_move_canary, margin);
    verdicts.canary = measured.canary;
    return verdicts;
}

// The threshold's note, after the objections the canary raised: a sweep it
// declined recommends nothing, however clear its tables look.
std::string recommendation_note(const ThresholdRecommendation &recommendation, const Verdicts &verdicts)
{
    std::string note;
    if (!verdicts.store_kinds_objection.empty()) {
        note = verdicts.store_kinds_objection + "; no threshold is recommended";
    } else if (recommendation.threshold) {
        note = "blocks whose bulk exceeds this many bytes are streamed: every block from the crossover up";
    } else {
        note = "unclear, keep the default: " + recommendation.unclear_because;
    }
    if (!verdicts.string_move_objection.empty())
        note += "; " + verdicts.string_move_objection + "; no string-move window is given";
    return note;
}

std::vector<TuneFinding> findings_of(const TunePlan &plan, const Verdicts &verdicts,
                                     const NontemporalThresholdDefault &library_default, std::uint64_t available)
{
    const Crossover single = find_crossover(verdicts.single_thread);
    const Crossover all = find_crossover(verdicts.all_processors);
    ThresholdRecommendation recommendation =
        recommend_threshold(plan.threshold_sizes, {{"single thread", single}, {"all processors", all}});
    if (!verdicts.store_kinds_objection.empty()) recommendation = {{}, verdicts.store_kinds_objection};
    const std::vector<SizeRange> string_move_window =
        verdicts.string_move_objection.empty() ? leading_ranges(verdicts.string_move) : std::vector<SizeRange>{};
    return {
        text_finding("variant", copy_routine_name(get_fast_copy_target())),
        bytes_finding("outermost_cache", data_cache_size(0)),
        bytes_finding("default_nontemporal_threshold", library_default.bytes),
        text_finding("nontemporal_threshold_source", nontemporal_threshold_source_name(library_default.source)),
        bytes_finding("processors", plan.processors),
        text_finding("sizes", range_text({{plan.threshold_sizes.front(), plan.threshold_sizes.back()}})),
        text_finding("size_cap", size_cap_text(plan, available)),
        bytes_finding("pool_bytes", plan.pool_bytes),
        text_finding("repetitions", repetitions_text(plan)),
        fraction_finding("measured_noise", verdicts.noise),
        fraction_finding("canary_spread_cache", verdicts.canary.cache),
        fraction_finding("canary_spread_memory", verdicts.canary.memory),
        optional_bytes_finding("nontemporal_from_single_thread", single.from),
        optional_bytes_finding("nontemporal_from_all_processors", all.from),
        optional_bytes_finding("recommended_nontemporal_threshold", recommendation.threshold),
        text_finding("recommendation_note", recommendation_note(recommendation, verdicts)),
        text_finding("string_move_window", range_text(string_move_window)),
        text_finding("apply", recommendation.threshold
                                  ? "export COPYLIB_NONTEMPORAL_THRESHOLD=" + size_text(*recommendation.threshold)
                                  : "none"),
    };
}

// Above the tables: whether the machine stayed the same machine while they
// were measured.
std::string canary_line(const CanarySpread &spread)
{
    return std::string("Canary (") + Canary::description() + "), slowest over fastest reading: " +
           canary_summary(spread) + ".\n\n";
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Bind the variant and note the library's own default before any change.
    unsigned char unused = 0;
    fast_copy(&unused, &unused, 0);
    const NontemporalThresholdDefault library_default{set_nontemporal_threshold(0),
                                                      nontemporal_threshold_default().source};

    ThreadTeam team(allowed_processors());
    const std::uint64_t available = available_memory();
    const TunePlan plan =
        make_tune_plan(options->effort, {data_cache_size(0), team.size(), available}, options->max_size);
    const CopyPool pool(plan.pool_bytes, team);
    if (pool.bytes() == 0) {
        std::fprintf(stderr, "copylib_tune: cannot allocate a pool of %llu bytes\n",
                     static_cast<unsigned long long>(plan.pool_bytes));
        return 1;
    }
    Canary canary(select_copy_variant());
    const Verdicts verdicts = judge(measure(plan, team, pool, canary));
    const std::vector<TuneFinding> findings = findings_of(plan, verdicts, library_default, available);
    if (options->json) {
        std::fputs(findings_as_json(findings).c_str(), stdout);
    } else {
        std::fputs(canary_line(verdicts.canary).c_str(), stdout);
        std::fputs(store_kind_table({verdicts.single_thread, verdicts.all_processors, team.size()}).c_str(), stdout);
        std::fputs("\n", stdout);
        std::fputs(string_move_table(verdicts.string_move).c_str(), stdout);
        std::fputs("\n", stdout);
        std::fputs(findings_as_lines(findings).c_str(), stdout);
    }
    return 0;
}
