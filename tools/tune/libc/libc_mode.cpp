/*
 * Runs the C library's tuning from the first check to the printed result. Child probe processes
 * time each alternative value of GLIBC_TUNABLES, since the setting is passed to a probe through
 * its environment. One stage of trials finds a candidate per tunable; a second, and a third if the
 * whole line fails, time the candidates against the default. The last entry of the verification
 * rounds carries the decision that the reports read. Progress and refusals go to standard error,
 * results to standard output.
 */
#include "tools/tune/libc/libc_mode.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "copylib/copylib.h"
#include "measure/threads/processor_pinning.h"
#include "tools/process/child_process.h"
#include "tools/tune/libc/libc_decision.h"
#include "tools/tune/libc/libc_identity.h"
#include "tools/tune/libc/libc_schedule.h"
#include "tools/tune/libc/libc_report.h"
#include "tools/tune/libc/libc_trials.h"
#include "tools/tune/size_text.h"

namespace {

constexpr const char *variable = "GLIBC_TUNABLES";

// The environment a probe or a listing runs under: GLIBC_TUNABLES as the
// alternative has it, and no LD_PRELOAD, whose memcpy would stand in for the
// library's.
std::vector<std::string> environment_of(const LibcAlternative &alternative)
{
    return changed_environment({{variable, alternative.glibc_tunables, alternative.unset}, {"LD_PRELOAD", "", true}});
}

// Asks the loader itself, in a new process, what is in force under the alternative's environment.
// `status` may be null when the caller needs the list alone.
std::vector<Tunable> listed_under(const std::string &loader, const LibcAlternative &alternative, int *status)
{
    const ChildRun run = run_child({loader, "--list-tunables"}, environment_of(alternative), true, false);
    if (status != nullptr) *status = run.exit_status;
    return parse_tunables_list(run.standard_output);
}

// What GLIBC_TUNABLES held when the tool started. A variable that is absent and one that is empty
// both have an empty value, so `unset` tells them apart.
struct Baseline {
    std::string value;
    bool unset;
};

LibcAlternative alternative_with(const std::string &name, const Baseline &baseline,
                                 const std::vector<TunableSetting> &settings)
{
    // Without settings the baseline passes through as it was, absent variable included. With
    // settings the variable has to exist, so `unset` becomes false whatever the baseline had.
    if (settings.empty()) return {name, baseline.value, baseline.unset};
    return {name, merge_tunables(baseline.value, settings), false};
}

// Whether the library takes `setting` (it lists the value set in force).
bool taken(const std::string &loader, const Baseline &baseline, const TunableSetting &setting)
{
    const std::vector<Tunable> listed = listed_under(loader, alternative_with("", baseline, {setting}), nullptr);
    const Tunable *tunable = find_tunable(listed, setting.name);
    // Comparing the listed value, not just finding the name, is what exposes a setting the library
    // ignored.
    return tunable != nullptr && tunable->value == setting.value;
}

// The smallest value the library takes: its range's minimum, or the first
// above it that it keeps (the string-move threshold drops values at its
// listed minimum); 0 when none of a few is taken.
std::uint64_t lowest_taken(const std::string &loader, const Baseline &baseline, const Tunable &tunable)
{
    // For a minimum of 512 the tries are 512, 513, 1024, 2048 and so on by doubling. Stopping
    // below half the maximum keeps the doubling from overflowing, and the cap of 24 tries bounds
    // the number of loader processes, one for each try.
    std::vector<std::uint64_t> tries{tunable.minimum, tunable.minimum + 1};
    for (std::uint64_t value = std::max<std::uint64_t>(tunable.minimum, 1) * 2; value < tunable.maximum / 2 &&
                                                                                  tries.size() < 24;
         value *= 2)
        tries.push_back(value);
    for (const std::uint64_t value : tries)
        if (value <= tunable.maximum && taken(loader, baseline, {tunable.name, value})) return value;
    return 0;
}

std::string probe_path()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the length it returns.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    std::string self(path, static_cast<std::size_t>(length));
    // The probe is expected in the directory of this program: /usr/bin/copylib_tune leads to
    // /usr/bin/copylib_libc_probe. The caller checks that it can be run.
    return self.substr(0, self.rfind('/') + 1) + "copylib_libc_probe";
}

// The callable that run_libc_trials is given to time one alternative: it starts one child for all
// the cases asked for. It holds no changing state.
class Probe {
public:
    Probe(std::string path, std::uint64_t outermost_cache) : path_(std::move(path)), outermost_(outermost_cache) {}
    std::vector<double> operator()(const LibcAlternative &alternative, const std::vector<ProbeCase> &cases) const
    {
        std::vector<std::string> command{path_, "--outermost-cache=" + std::to_string(outermost_)};
        for (const ProbeCase &probe_case : cases) command.push_back(probe_case_text(probe_case));
        const ChildRun run = run_child(command, environment_of(alternative), true, true);
        // A failed child still yields one number per case, all zero, so the result keeps the
        // length of `cases`.
        if (run.exit_status != 0) return std::vector<double>(cases.size(), 0);
        return parse_probe_output(run.standard_output, cases);
    }

private:
    std::string path_;
    std::uint64_t outermost_;
};

// One round of trials. The position of an alternative in the list is its identity later on:
// judge_pair is given these indices, with the default at 0.
struct Stage {
    const char *name;
    std::vector<LibcAlternative> alternatives;
    std::vector<ProbeCase> cases;
};

LibcTrials run_stage(const Stage &stage, const Probe &probe, const LibcSchedule &plan, double minimum_effect)
{
    ComparisonOptions options;
    options.minimum_effect = minimum_effect;
    options.stopping = {plan.minimum_trials, 1000000, plan.stage_seconds};
    // Each stage draws its own seed, so the confirmation does not take over the one the
    // verification used.
    options.seed = std::random_device{}();
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const TrialProgress progress = [&](std::size_t trials) {
        // On a terminal the line is cleared and rewritten in place; in a log each report gets a
        // line of its own, free of control codes.
        std::fprintf(stderr, terminal ? "\r\033[Kcopylib_tune: --libc: %s, trial %zu (%zu probes each)"
                                      : "copylib_tune: --libc: %s, trial %zu (%zu probes each)\n",
                     stage.name, trials, stage.alternatives.size());
        std::fflush(stderr);
    };
    LibcTrials trials = run_libc_trials(stage.alternatives, stage.cases, probe, options, progress);
    if (terminal) std::fputs("\r\033[K", stderr);
    return trials;
}

std::string trials_text(const LibcTrials &trials)
{
    char text[160];
    std::snprintf(text, sizeof text, "%zu (%s after %.1f s; %zu probes failed)", trials.trials,
                  stop_reason_name(trials.stopped_by), trials.seconds, trials.failed_runs);
    return text;
}

// What is settled once before the trials and then only read by the stages: the library's facts,
// the environment found at the start, the schedule and the processor.
struct Context {
    LibcFacts facts;
    Baseline baseline;
    LibcSchedule plan;
    int processor;
    std::string pin_problem;
};

// The findings that the self-check and the tuning run have in common. The size range is read from
// both ends of the plan, so the plan must hold at least one size.
std::vector<TuneFinding> common_findings(const Context &context, double minimum_effect)
{
    return {text_finding("libc", "GNU C library"),
            text_finding("libc_version", context.facts.version),
            text_finding("loader", context.facts.loader),
            text_finding("baseline_glibc_tunables", context.baseline.unset ? "none" : context.baseline.value),
            bytes_finding("processor", static_cast<std::uint64_t>(context.processor)),
            text_finding("sizes", std::to_string(context.plan.sizes.front()) + ".." +
                                      std::to_string(context.plan.sizes.back())),
            text_finding("same_blocks_placements", "0, 64, 2048 up to " + size_text(context.plan.same_blocks_top) +
                                                       "; walked beyond"),
            fraction_finding("minimum_effect", minimum_effect)};
}

int self_check(const Context &context, const Probe &probe, const LibcModeOptions &options)
{
    const LibcAlternative baseline = alternative_with("default", context.baseline, {});
    // Both alternatives have the same environment, so a case called faster or slower here is a
    // false call. The count shows how far this machine's noise gets past the rules that judge a
    // real line.
    const Stage stage{"self-check", {baseline, {"again", baseline.glibc_tunables, baseline.unset}},
                      schedule_cases(context.plan, {LibcFunction::memcpy, LibcFunction::memmove, LibcFunction::memset})};
    const LibcTrials trials = run_stage(stage, probe, context.plan, options.minimum_effect);
    const std::vector<CaseCall> calls = judge_pair(trials, 0, 1, options.minimum_effect);
    const std::vector<SelfCheckSweep> sweeps = self_check_sweeps(calls, options.minimum_effect);
    const SelfCheckCount count = count_self_check(sweeps);
    std::vector<TuneFinding> findings = common_findings(context, options.minimum_effect);
    findings.push_back(text_finding("trials", trials_text(trials)));
    findings.push_back(bytes_finding("self_check_sizes", count.sizes));
    findings.push_back(bytes_finding("self_check_false_calls", count.false_calls));
    findings.push_back(bytes_finding("self_check_undecided", count.undecided));
    if (options.json) {
        std::fputs(findings_as_json(findings).c_str(), stdout);
        // False calls do not make the run fail: they are findings, and the exit status is 0 either
        // way.
        return 0;
    }
    std::fputs(self_check_table(sweeps).c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs(findings_as_lines(findings).c_str(), stdout);
    return 0;
}

// A line against the default, as judged in one stage of trials.
struct Verification {
    std::vector<TunableSetting> line;
    std::vector<CaseCall> calls;
    LineVerdict verdict;
    std::string stage;  // "verification", "confirmation"
    std::string trials; // trials_text of its stage
};

// The lines against the default in one stage: every case, each line one
// alternative beside the default.
std::vector<Verification> verify(const Context &context, const Probe &probe,
                                 const std::vector<std::vector<TunableSetting>> &lines, double minimum_effect,
                                 const char *name)
{
    // The default comes first, so line `l` becomes alternative `l + 1`, the index judge_pair gets
    // below. memmove is included here although the crossover stage leaves it out, because the
    // memcpy thresholds move it too.
    Stage stage{name, {alternative_with("default", context.baseline, {})},
                schedule_cases(context.plan, {LibcFunction::memcpy, LibcFunction::memmove, LibcFunction::memset})};
    for (const std::vector<TunableSetting> &line : lines)
        stage.alternatives.push_back(alternative_with(merge_tunables("", line), context.baseline, line));
    const LibcTrials trials = run_stage(stage, probe, context.plan, minimum_effect);
    std::vector<Verification> verifications;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        std::vector<CaseCall> calls = judge_pair(trials, 0, l + 1, minimum_effect);
        // Judged against the functions this line moves: a line with only a memset threshold has
        // the memcpy and memmove cases as its control.
        const LineVerdict verdict = judge_line(calls, functions_moved(lines[l]));
        verifications.push_back({lines[l], std::move(calls), verdict, name, trials_text(trials)});
    }
    return verifications;
}

// The slower cases of every earlier verification of a line that holds all
// of `line`'s settings (itself, or a line with more).
std::vector<CaseCall> slower_before(const std::vector<Verification> &rounds, const std::vector<TunableSetting> &line)
{
    std::vector<CaseCall> slower;
    for (const Verification &round : rounds) {
        // Names alone are compared. That is enough because the lines of one run are all cut from
        // the same whole line, so equal names carry equal values. The result may hold a case
        // twice, which is harmless where it is only searched.
        const bool covers = std::all_of(line.begin(), line.end(), [&](const TunableSetting &setting) {
            return std::any_of(round.line.begin(), round.line.end(),
                               [&](const TunableSetting &other) { return other.name == setting.name; });
        });
        if (covers) slower.insert(slower.end(), round.verdict.slower.begin(), round.verdict.slower.end());
    }
    return slower;
}

// The whole line against the default, each of its settings alone beside it.
// When the whole line fails, once more on fresh trials, beside the settings
// that held alone together: a case is slower only where both stages said
// so. Then the first that holds of the whole line, the settings that held
// together, and the single one faster at the most cases. The last round is
// the one recommended, or the whole line when nothing holds.
std::vector<Verification> verify_line(const Context &context, const Probe &probe,
                                      const std::vector<TunableSetting> &line, double minimum_effect)
{
    // The whole line is at index 0 and, if it has several settings, each one alone follows at 1 to
    // line.size(). A line of one setting is not repeated, as it is its own single.
    std::vector<std::vector<TunableSetting>> lines{line};
    if (line.size() > 1)
        for (const TunableSetting &setting : line) lines.push_back({setting});
    std::vector<Verification> rounds = verify(context, probe, lines, minimum_effect, "verification");
    // No confirmation is needed when the whole line holds at once. It is still appended again,
    // because the caller takes the last round as the decision: for two settings the rounds are
    // whole, first, second, whole.
    if (rounds.front().verdict.holds) {
        const Verification whole = rounds.front();
        rounds.push_back(whole);
        return rounds;
    }
    std::vector<TunableSetting> held;
    for (std::size_t r = 1; r < rounds.size(); ++r)
        if (rounds[r].verdict.holds) held.push_back(rounds[r].line.front());
    // One held setting is already timed as a single, and all of them together are the whole line,
    // so only a number in between makes a new line. With three settings of which two held, it is
    // added at index 4.
    const bool together = held.size() > 1 && held.size() < line.size();
    if (together) lines.push_back(held);
    const std::vector<Verification> first = rounds;
    std::vector<Verification> again = verify(context, probe, lines, minimum_effect, "confirmation");
    // Each line is compared with the first stage's rounds that contain its settings. For two
    // settings that held out of three, that is the whole line's round alone, so a case slower now
    // counts only if the whole line was slower there too.
    for (Verification &round : again) round.verdict = confirmed(round.verdict, slower_before(first, round.line));
    rounds.insert(rounds.end(), again.begin(), again.end());
    // In order of preference: the whole line, the settings that held together.
    if (again.front().verdict.holds) {
        rounds.push_back(again.front());
        return rounds;
    }
    if (together && again.back().verdict.holds) {
        rounds.push_back(again.back());
        return rounds;
    }
    // Index 0, the whole line, has already failed here and serves as "none found".
    std::size_t best = 0;
    // The bound stops at the last single, short of the held settings together. The size test keeps
    // a line of one setting from reading past the end of `again`. Among singles that hold, the
    // strict comparison keeps the earliest of equals: 4, 9 and 9 faster cases choose the second.
    for (std::size_t r = 1; r < line.size() + 1 && line.size() > 1; ++r)
        if (again[r].verdict.holds && (best == 0 || again[r].verdict.faster > again[best].verdict.faster)) best = r;
    // When no single holds either, this is the whole line with its failed verdict, from which the
    // caller sees that nothing is recommended.
    rounds.push_back(again[best]);
    return rounds;
}

// "2112 in force (512..2^64-1); recommended 24576: REP MOVSB above 24K (…)".
std::string tunable_text(const TunableReport &report)
{
    const std::optional<std::uint64_t> &value = report.candidate.value;
    // The value is read only when `recommended` is set, which happens only to tunables whose
    // candidate went into the line. A value left without that flag was dropped in the verification
    // stages.
    const std::string verdict = report.recommended ? "recommended " + std::to_string(*value)
                                : value            ? std::string("refused by the verification")
                                                   : std::string("not recommended");
    return std::to_string(report.listed.value) + " in force (" + std::to_string(report.listed.minimum) + ".." +
           std::to_string(report.listed.maximum) + "); " + verdict + ": " + report.candidate.why;
}

} // namespace

// Returns 1 when tuning cannot start (a refusing library, no runnable probe, no tunable that can
// be moved) and 0 once the trials have run, even when they recommend nothing.
int run_libc_mode(const LibcModeOptions &options)
{
    Context context{};
    const char *existing = std::getenv(variable);
    context.baseline = {existing != nullptr ? existing : "", existing == nullptr};
    context.facts.loader = program_interpreter();
    context.facts.version = gnu_libc_version();
    // Skipped when either fact is missing: the list status then stays at -1, and the refusal below
    // names the missing fact.
    if (!context.facts.loader.empty() && !context.facts.version.empty())
        context.facts.tunables = listed_under(context.facts.loader, alternative_with("", context.baseline, {}),
                                              &context.facts.list_status);
    std::vector<std::string> keys;
    for (const TunableRole &role : libc_tunable_roles()) keys.emplace_back(role.name);
    if (const std::string refusal = refusal_of_libc(context.facts, keys); !refusal.empty()) {
        std::fprintf(stderr, "copylib_tune: --libc: %s\n", refusal.c_str());
        return 1;
    }
    const std::string path = probe_path();
    if (path.empty() || access(path.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "copylib_tune: --libc: the probe %s cannot be run\n", path.c_str());
        return 1;
    }
    // Every probe on one processor: the first this process may use.
    context.processor = allowed_processors().front();
    // Pinning this thread is enough for the probes, since on Linux a child inherits the affinity
    // of the thread that starts it. A failure only brings a warning, and the trials go on
    // unpinned.
    context.pin_problem = pin_this_thread(context.processor);
    if (!context.pin_problem.empty())
        std::fprintf(stderr, "copylib_tune: --libc: the probes are not pinned to processor %d: %s\n",
                     context.processor, context.pin_problem.c_str());
    const std::uint64_t kernel_cache = kernel_outermost_cache();
    // The kernel's figure for the outermost cache is preferred; the library's own is used when the
    // kernel gives 0.
    context.plan = make_libc_schedule(options.effort,
                                  {kernel_cache != 0 ? kernel_cache : data_cache_size(0), data_cache_size(2)},
                                  options.max_size);
    const Probe probe(path, context.plan.outermost_cache);
    if (options.self_check) return self_check(context, probe, options);

    // The crossovers: each tunable at the lowest value the library takes and
    // at its largest (never), beside the default.
    std::vector<TunableReport> reports;
    // memcpy and memset suffice here because the role table names no other function for its
    // tunables.
    Stage crossovers{"crossovers", {alternative_with("default", context.baseline, {})},
                     schedule_cases(context.plan, {LibcFunction::memcpy, LibcFunction::memset})};
    for (const TunableRole &role : libc_tunable_roles()) {
        const Tunable *listed = find_tunable(context.facts.tunables, role.name);
        if (listed == nullptr) continue;
        const std::uint64_t lowest = lowest_taken(context.facts.loader, context.baseline, *listed);
        // Both ends must be accepted, since the crossover compares them. An end the library
        // dropped would leave its own value in force and time something else under that name.
        if (lowest == 0 || !taken(context.facts.loader, context.baseline, {role.name, listed->maximum})) continue;
        // The report and its two alternatives are added together, after every `continue`. That
        // keeps report `t` matched with alternatives 1 + 2t and 2 + 2t.
        reports.push_back({*listed, lowest, {role.name, std::nullopt, "", {}}, false});
        crossovers.alternatives.push_back(
            alternative_with(std::string(role.name) + "=never", context.baseline, {{role.name, listed->maximum}}));
        crossovers.alternatives.push_back(
            alternative_with(std::string(role.name) + "=lowest", context.baseline, {{role.name, lowest}}));
    }
    if (reports.empty()) {
        std::fprintf(stderr, "copylib_tune: --libc: the library takes no value of its string tunables but the default\n");
        return 1;
    }
    const LibcTrials crossover_trials = run_stage(crossovers, probe, context.plan, options.minimum_effect);
    std::vector<TunableSetting> line;
    for (std::size_t t = 0; t < reports.size(); ++t) {
        TunableReport &report = reports[t];
        const TunableRole &role = *role_of(report.listed.name);
        // Never is the reference and lowest the contender, so a lead means the strategy was faster
        // than going without it. The second report, t = 1, reads alternatives 3 and 4.
        const std::vector<CaseCall> pair = judge_pair(crossover_trials, 1 + 2 * t, 2 + 2 * t, options.minimum_effect);
        report.candidate = candidate_from(role, size_verdicts(pair, role.function, options.minimum_effect),
                                          report.lowest_taken, report.listed.maximum, report.listed.value);
        if (!report.candidate.value) continue;
        // Only a value the library takes: in the range it lists, and shown
        // back in force (a value it drops would leave the default and the
        // verification would time the default twice).
        const TunableSetting setting{report.listed.name, *report.candidate.value};
        std::string refusal = refusal_of(context.facts.tunables, setting);
        // The loader is started only if the listed range already allows the value.
        if (refusal.empty() && !taken(context.facts.loader, context.baseline, setting))
            refusal = setting.name + "=" + std::to_string(setting.value) + " is not taken by the library";
        if (!refusal.empty()) {
            // The value is cleared but the reason kept, so the report shows this tunable as not
            // recommended and says why.
            report.candidate.why += "; refused: " + refusal;
            report.candidate.value.reset();
            continue;
        }
        line.push_back(setting);
    }

    // The whole line against the default at every case.
    std::vector<Verification> rounds;
    std::string note = "nothing recommended: every tunable's crossover leaves it at the value in force";
    if (!line.empty()) {
        rounds = verify_line(context, probe, line, options.minimum_effect);
        note = rounds.back().verdict.note;
        // A shorter line was chosen, so the note also tells how the whole line did in its first
        // round.
        if (rounds.back().line.size() < line.size())
            note += "; the whole line " + merge_tunables("", line) + ": " + rounds.front().verdict.note;
    }
    const bool holds = !rounds.empty() && rounds.back().verdict.holds;
    const std::vector<TunableSetting> recommended = holds ? rounds.back().line : std::vector<TunableSetting>{};
    for (TunableReport &report : reports)
        for (const TunableSetting &setting : recommended) report.recommended |= setting.name == report.listed.name;
    // The recommended settings are merged into the value found at the start, the same base the
    // trials ran on, so the result matches what was timed.
    const std::string value = holds ? merge_tunables(context.baseline.value, recommended) : "";

    if (options.env) {
        // Standard output gets the export line or nothing at all; the reason for nothing goes to
        // standard error, where it cannot be mistaken for a setting.
        if (holds) std::printf("%s\n", export_line(value).c_str());
        else std::fprintf(stderr, "copylib_tune: --libc: %s\n", note.c_str());
        return 0;
    }
    std::vector<TuneFinding> findings = common_findings(context, options.minimum_effect);
    findings.push_back(text_finding("trials_crossovers", trials_text(crossover_trials)));
    if (!rounds.empty()) findings.push_back(text_finding("trials_verification", rounds.front().trials));
    // The first confirmation round is enough, as all rounds of a stage carry the same text about
    // its trials.
    for (const Verification &round : rounds)
        if (round.stage == "confirmation") {
            findings.push_back(text_finding("trials_confirmation", round.trials));
            break;
        }
    // Each line verified, in order (the one recommended, or the whole line, once more last).
    std::string verified, verified_json;
    // The last round repeats one already listed, so it is left out. Written as r + 1 < size, the
    // test also holds up for no rounds, where size() - 1 would wrap around.
    for (std::size_t r = 0; r + 1 < rounds.size(); ++r) {
        const std::string each = merge_tunables("", rounds[r].line);
        verified += (r == 0 ? "" : "; ") + rounds[r].stage + " of " + each + ": " + rounds[r].verdict.note;
        // text_finding is called with an empty name just for its `json` member, the value as JSON
        // text.
        verified_json += std::string(r == 0 ? "" : ", ") + "{\"stage\": " + text_finding("", rounds[r].stage).json +
                         ", \"line\": " + text_finding("", each).json +
                         ", \"holds\": " + (rounds[r].verdict.holds ? "true" : "false") +
                         ", \"note\": " + text_finding("", rounds[r].verdict.note).json + "}";
    }
    findings.push_back({"verified", verified.empty() ? "none" : verified, "[" + verified_json + "]"});
    // In JSON the tunables go out as one structured entry further down, so this loop then runs
    // over an empty list.
    for (const TunableReport &report : options.json ? std::vector<TunableReport>{} : reports)
        findings.push_back(text_finding(report.listed.name, tunable_text(report)));
    findings.push_back(text_finding("recommendation_note", note));
    findings.push_back(text_finding("glibc_tunables", holds ? value : "none"));
    if (options.json) {
        // Relies on "glibc_tunables" being the finding added last, so nothing may be added between
        // the two. The text form says "none", while JSON gets an empty string.
        findings.back().json = text_finding("", value).json; // empty when nothing is recommended
        findings.push_back({"tunables", "", tunables_json(reports)});
        findings.push_back({"table", "", line_table_json(rounds.empty() ? std::vector<CaseCall>{}
                                                                        : rounds.back().calls)});
        std::fputs(findings_as_json(findings).c_str(), stdout);
        return 0;
    }
    for (const TunableReport &report : reports) std::fputs((crossover_table(report.candidate) + "\n").c_str(), stdout);
    if (!rounds.empty()) {
        // The table of the line recommended, or of the whole line when none holds.
        const Verification &shown = rounds.back();
        std::fputs(("The line " + merge_tunables("", shown.line) + " against the default: " + shown.verdict.note +
                    "\n").c_str(),
                   stdout);
        std::fputs((line_table(shown.calls, "recommended") + "\n").c_str(), stdout);
    }
    std::fputs(findings_as_lines(findings).c_str(), stdout);
    return 0;
}
