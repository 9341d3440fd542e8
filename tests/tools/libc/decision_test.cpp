// The C library's trials and what they decide, fed made-up probes and
// calls: which case a trial's ticks belong to, the candidate value a
// crossover gives, and when a line is recommended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tune/libc/libc_decision.h"
#include "tools/tune/libc/libc_schedule.h"
#include "tools/tune/libc/libc_trials.h"
#include "tools/tune/libc/probe_cases.h"

namespace {

constexpr std::uint64_t never = ~std::uint64_t{0};
const TunableRole &movsb = *role_of("glibc.cpu.x86_rep_movsb_threshold");
const TunableRole &streaming = *role_of("glibc.cpu.x86_non_temporal_threshold");

SizeVerdict verdict(std::uint64_t size, Leader leader)
{
    const EffectCall call = leader == Leader::second  ? EffectCall::faster
                            : leader == Leader::first ? EffectCall::slower
                                                      : EffectCall::equivalent;
    return {size, 1, 1, leader == Leader::second ? 1.5 : leader == Leader::first ? 0.6 : 1.0, 0.02, leader,
            0, 0, 20, call};
}

// Leaders at the half octaves from 512 B, "s" second, "f" first, "." a tie;
// "u" undecided, its median far ahead, "d" undecided, far behind.
std::vector<SizeVerdict> verdicts(const std::string &leaders)
{
    std::vector<SizeVerdict> list;
    std::uint64_t size = 512;
    for (std::size_t i = 0; i < leaders.size(); ++i) {
        const Leader leader = leaders[i] == 's' ? Leader::second : leaders[i] == 'f' ? Leader::first : Leader::tie;
        list.push_back(verdict(size, leader));
        if (leaders[i] == 'u' || leaders[i] == 'd') {
            list.back().call = EffectCall::undecided;
            list.back().ratio = leaders[i] == 'u' ? 1.8 : 0.6;
        }
        size = i % 2 == 0 ? size + size / 2 : size / 3 * 4;
    }
    return list;
}

TEST(LibcCandidate, TheValueJustBelowWhereTheStrategyLeads)
{
    // 512 768 1K 1536 2K 3K 4K 6K 8K 12K 16K 24K 32K 48K 64K
    struct Case {
        const char *leaders;
        const TunableRole *role;
        std::optional<std::uint64_t> value;
    };
    const std::vector<Case> cases{
        // Loses up to 24K, leads from 32K: above 24K.
        {".fffffffffffsss", &movsb, 24576},
        // One noisy loss among the leads moves nothing: above 12K.
        {".fffffffffsssfs", &movsb, 12288},
        // Leads from the lowest value on: the lowest the library takes.
        {"sssssssssssssss", &movsb, 513},
        // Never leads, loses: never.
        {"ffff...........", &movsb, never},
        // Ties everywhere: the largest of equals, past the top: never.
        {"...............", &movsb, never},
        // Non-temporal stores: no lead keeps the default.
        {"ffffffff.......", &streaming, std::nullopt},
        // Ties before the first lead: the strategy only where it led.
        {"fffffffff..ssss", &streaming, 16384},
        // Undecided sizes between the last loss and the first lead go by
        // their medians: one far ahead starts the strategy below it ...
        {".fffffffffffuss", &movsb, 24576},
        // ... one far behind above it.
        {".fffffffffffdss", &movsb, 32768},
    };
    for (const Case &c : cases) {
        const TunableCandidate candidate = candidate_from(*c.role, verdicts(c.leaders), 513, never, 2112);
        EXPECT_EQ(candidate.value, c.value) << c.leaders << ": " << candidate.why;
        EXPECT_FALSE(candidate.why.empty());
    }
}

TEST(LibcCandidate, TheValueInForceIsNoChange)
{
    const TunableCandidate candidate = candidate_from(movsb, verdicts(".fffffffffffsss"), 513, never, 24576);
    EXPECT_EQ(candidate.value, std::nullopt);
    EXPECT_NE(candidate.why.find("in force"), std::string::npos) << candidate.why;
}

CaseCall call(LibcFunction function, std::uint64_t size, std::uint64_t placement, EffectCall effect,
              double ratio = 1)
{
    return {{function, size, placement}, 100, 100 / ratio, ratio, ratio - 0.01, ratio + 0.01, 20, effect};
}

TEST(LibcSizeVerdicts, APlacementThatLosesMakesTheSizeLose)
{
    const std::vector<CaseCall> calls{
        call(LibcFunction::memcpy, 4096, 0, EffectCall::faster, 1.8),
        call(LibcFunction::memcpy, 4096, 64, EffectCall::faster, 1.7),
        call(LibcFunction::memcpy, 4096, 2048, EffectCall::slower, 0.9),
        call(LibcFunction::memcpy, 8192, 0, EffectCall::faster, 1.5),
        call(LibcFunction::memcpy, 8192, 64, EffectCall::undecided, 1.01),
        call(LibcFunction::memcpy, 16384, 0, EffectCall::equivalent),
        call(LibcFunction::memcpy, 16384, 64, EffectCall::equivalent),
        call(LibcFunction::memcpy, 32768, 0, EffectCall::equivalent),
        call(LibcFunction::memcpy, 32768, 64, EffectCall::undecided, 0.99),
        call(LibcFunction::memset, 4096, 0, EffectCall::slower, 0.5),
    };
    const std::vector<SizeVerdict> sizes = size_verdicts(calls, LibcFunction::memcpy, 0.02);
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0].leader, Leader::first);
    EXPECT_DOUBLE_EQ(sizes[0].ratio, 0.9);
    EXPECT_EQ(sizes[1].leader, Leader::second);
    EXPECT_EQ(sizes[2].leader, Leader::tie);
    EXPECT_EQ(sizes[2].ratio, 1);
    EXPECT_EQ(sizes[3].leader, Leader::tie);
    EXPECT_EQ(sizes[3].call, EffectCall::undecided);
    EXPECT_DOUBLE_EQ(sizes[3].ratio, 0.99);
}

TEST(LibcLine, RecommendedOnlyWhenNothingIsSlowerAndSomethingFaster)
{
    struct Case {
        std::vector<EffectCall> calls;
        bool holds;
        const char *note; // a part of it
    };
    using E = EffectCall;
    const std::vector<Case> cases{
        {{E::faster, E::equivalent, E::undecided}, true, "1 of 3 cases faster, 0 slower, 1 undecided"},
        {{E::faster, E::slower, E::faster}, false, "slower at memcpy 2K at 0"},
        {{E::equivalent, E::equivalent}, false, "the defaults are right here"},
        {{E::undecided}, false, "no size faster"},
        {{}, false, "no size faster"},
    };
    for (const Case &c : cases) {
        std::vector<CaseCall> calls;
        for (std::size_t i = 0; i < c.calls.size(); ++i)
            calls.push_back(call(LibcFunction::memcpy, 1024u << i, 0, c.calls[i], c.calls[i] == E::slower ? 0.9 : 1.2));
        const LineVerdict verdict = judge_line(calls, {LibcFunction::memcpy, LibcFunction::memmove});
        EXPECT_EQ(verdict.holds, c.holds) << verdict.note;
        EXPECT_NE(verdict.note.find(c.note), std::string::npos) << verdict.note;
    }
}

TEST(LibcLine, TheFunctionsItDoesNotMoveAreItsControl)
{
    EXPECT_EQ(functions_moved({{"glibc.cpu.x86_rep_stosb_threshold", 786432}}),
              (std::vector<LibcFunction>{LibcFunction::memset}));
    EXPECT_EQ(functions_moved({{"glibc.cpu.x86_non_temporal_threshold", 1 << 23},
                               {"glibc.cpu.x86_rep_movsb_threshold", 24576}}),
              (std::vector<LibcFunction>{LibcFunction::memcpy, LibcFunction::memmove}));
    // A fill threshold: a memmove case called slower is noise, not the line's.
    const std::vector<CaseCall> calls{call(LibcFunction::memset, 4096, 0, EffectCall::faster, 1.8),
                                      call(LibcFunction::memset, 8192, 0, EffectCall::equivalent),
                                      call(LibcFunction::memmove, 524288, 0, EffectCall::slower, 0.95),
                                      call(LibcFunction::memcpy, 4096, 0, EffectCall::equivalent)};
    const LineVerdict fill = judge_line(calls, {LibcFunction::memset});
    EXPECT_TRUE(fill.holds) << fill.note;
    EXPECT_EQ(fill.cases, 2u);
    EXPECT_EQ(fill.control_cases, 2u);
    EXPECT_EQ(fill.control_false_calls, 1u);
    EXPECT_NE(fill.note.find("1 false calls of 2"), std::string::npos) << fill.note;
    // The same calls judged for the copies: the memmove case counts.
    EXPECT_FALSE(judge_line(calls, {LibcFunction::memcpy, LibcFunction::memmove}).holds);
}

TEST(LibcTrials, EachProbesTicksGoToTheirCaseAndAlternative)
{
    const std::vector<ProbeCase> cases{{LibcFunction::memcpy, 4096, 0}, {LibcFunction::memset, 4096, walked}};
    const std::vector<LibcAlternative> alternatives{{"default", "", true}, {"tuned", "a=1", false}, {"broken", "b", false}};
    std::size_t probes = 0;
    const ProbeRunner runner = [&](const LibcAlternative &alternative, const std::vector<ProbeCase> &asked) {
        EXPECT_EQ(asked, cases);
        ++probes;
        if (alternative.name == "broken") return std::vector<double>{50, 0}; // one case lost
        // The tuned line halves memcpy's ticks and leaves memset's.
        return alternative.name == "tuned" ? std::vector<double>{50, 300} : std::vector<double>{100, 300};
    };
    ComparisonOptions options;
    options.stopping = {12, 40, 30};
    const LibcTrials trials = run_libc_trials(alternatives, cases, runner, options, {});
    EXPECT_EQ(probes, 3 * trials.trials);
    EXPECT_GE(trials.trials, 12u);
    EXPECT_EQ(trials.failed_runs, trials.trials);
    const std::vector<CaseCall> tuned = judge_pair(trials, 0, 1, 0.02);
    ASSERT_EQ(tuned.size(), 2u);
    EXPECT_EQ(tuned[0].call, EffectCall::faster);
    EXPECT_DOUBLE_EQ(tuned[0].ratio, 2);
    EXPECT_EQ(tuned[1].call, EffectCall::equivalent);
    // The lost case leaves its trials out, not the probe's other case.
    const std::vector<CaseCall> broken = judge_pair(trials, 0, 2, 0.02);
    EXPECT_EQ(broken[0].trials, trials.trials);
    EXPECT_EQ(broken[1].trials, 0u);
    EXPECT_EQ(broken[1].call, EffectCall::undecided);
}

TEST(LibcSchedule, HalfOctavesFromHalfAKilobyteToPastTwiceTheCache)
{
    const LibcSchedule plan = make_libc_schedule(TuneEffort::normal, {32u << 20, 1u << 20}, 0);
    EXPECT_EQ(plan.sizes.front(), 512u);
    EXPECT_EQ(plan.sizes[1], 768u);
    EXPECT_EQ(plan.sizes.back(), 64u << 20);
    const std::vector<ProbeCase> cases = schedule_cases(plan, {LibcFunction::memcpy});
    EXPECT_EQ(cases[0], (ProbeCase{LibcFunction::memcpy, 512, 0}));
    EXPECT_EQ(cases[1], (ProbeCase{LibcFunction::memcpy, 512, 64}));
    EXPECT_EQ(cases[2], (ProbeCase{LibcFunction::memcpy, 512, 2048}));
    EXPECT_EQ(cases.back(), (ProbeCase{LibcFunction::memcpy, 64u << 20, walked}));
    for (const ProbeCase &c : cases) EXPECT_EQ(c.placement == walked, c.size > (1u << 20)) << c.size;
    const LibcSchedule capped = make_libc_schedule(TuneEffort::quick, {32u << 20, 1u << 20}, 4096);
    EXPECT_EQ(capped.sizes.back(), 4096u);
    EXPECT_TRUE(capped.limited_by_request);
}

TEST(ProbeCases, SpelledAndReadBack)
{
    for (const char *text : {"memcpy:4096:64", "memmove:512:0", "memset:67108864:walk"}) {
        const std::optional<ProbeCase> parsed = parse_probe_case(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(probe_case_text(*parsed), text);
    }
    for (const char *text : {"memcpy:4096", "strcpy:4096:0", "memcpy:0:0", "memcpy:4096:4096", "memcpy:16K:0",
                             "memcpy:4096:walked"})
        EXPECT_FALSE(parse_probe_case(text)) << text;
    const std::vector<ProbeCase> cases{{LibcFunction::memcpy, 4096, 64}, {LibcFunction::memset, 8192, walked}};
    EXPECT_EQ(parse_probe_output("memcpy 4096 64 12.5\nmemset 8192 walk 99\n", cases), (std::vector<double>{12.5, 99}));
    // A line that answers another case, or none, gives no figure.
    EXPECT_EQ(parse_probe_output("memcpy 4096 0 12.5\n", cases), (std::vector<double>{0, 0}));
}

} // namespace

namespace {

TEST(LibcLine, ASlowerCaseCountsOnlyWhenBothStagesCallIt)
{
    const std::vector<CaseCall> calls{call(LibcFunction::memcpy, 4096, 0, EffectCall::faster, 1.8),
                                      call(LibcFunction::memcpy, 524288, 0, EffectCall::slower, 0.91),
                                      call(LibcFunction::memcpy, 6u << 20, walked, EffectCall::slower, 0.85)};
    const LineVerdict again = judge_line(calls, {LibcFunction::memcpy, LibcFunction::memmove});
    ASSERT_FALSE(again.holds);
    // The earlier stage called none of them slower: a false call each, the line holds.
    const LineVerdict unconfirmed = confirmed(again, {});
    EXPECT_TRUE(unconfirmed.holds) << unconfirmed.note;
    EXPECT_NE(unconfirmed.note.find("2 slower in this stage alone"), std::string::npos) << unconfirmed.note;
    // The 6 MiB loss was called before too: it stands, the 512 KiB one does not.
    const LineVerdict twice = confirmed(again, {call(LibcFunction::memcpy, 6u << 20, walked, EffectCall::slower, 0.8),
                                                call(LibcFunction::memset, 524288, 0, EffectCall::slower, 0.9)});
    EXPECT_FALSE(twice.holds);
    ASSERT_EQ(twice.slower.size(), 1u);
    EXPECT_EQ(twice.slower.front().probe_case.size, 6u << 20);
    EXPECT_NE(twice.note.find("slower at memcpy 6M at walk"), std::string::npos) << twice.note;
}

} // namespace
