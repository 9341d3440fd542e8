// copylib_paired_run: its arguments, its statistics on fed pairs, and the
// program end to end on commands that fail. No timing is judged here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tools/paired_run/paired_run.h"

namespace {

// Arguments are checked by calling parse_paired_run directly, statistics by handing
// summarise_pairs two vectors of seconds, and the program by running the binary at
// COPYLIB_PAIRED_RUN_PATH through run_program and reading its exit status and output streams. A
// parse ends in options or in a refusal text, so the tests look at the options before anything in
// them. The tests share no state, and those that run the program leave its timing figures
// unchecked.
TEST(PairedRunArguments, AssignmentsThenTheCommand)
{
    // The first -- ends the tool's own options; the second belongs to the command and has to reach
    // it. An assignment is split at its first = only, so GLIBC_TUNABLES=a=1:b=2 keeps a=1:b=2 as
    // its value, and X= is a valid assignment of an empty value.
    const ParsedPairedRun parsed = parse_paired_run(
        {"--runs", "30", "--json", "--env", "GLIBC_TUNABLES=a=1:b=2", "--env", "X=", "--", "gzip", "-d", "--", "-c"});
    // ASSERT and not EXPECT: the lines below dereference the options, which a refusal leaves
    // unset.
    ASSERT_TRUE(parsed.options) << parsed.refusal;
    EXPECT_EQ(parsed.options->runs, 30u);
    EXPECT_TRUE(parsed.options->json);
    ASSERT_EQ(parsed.options->assignments.size(), 2u);
    EXPECT_EQ(parsed.options->assignments[0].name, "GLIBC_TUNABLES");
    EXPECT_EQ(parsed.options->assignments[0].value, "a=1:b=2");
    EXPECT_EQ(parsed.options->assignments[1].value, "");
    EXPECT_EQ(parsed.options->command, (std::vector<std::string>{"gzip", "-d", "--", "-c"}));
}

TEST(PairedRunArguments, Refusals)
{
    struct Case {
        std::vector<std::string> arguments;
        const char *refusal;
    };
    // The fourth list lacks both an = and a command, and the assignment is what gets reported, so
    // that check comes before the one for a command. A name may not be empty, begin with a digit
    // or hold a hyphen.
    const std::vector<Case> cases{
        {{"--", "true"}, "at least one --env"},
        {{"--env", "A=1"}, "a command after --"},
        {{"--env", "A=1", "--"}, "a command after --"},
        {{"--env", "A"}, "NAME=VALUE"},
        {{"--env", "=1", "--", "true"}, "NAME=VALUE"},
        {{"--env", "1A=1", "--", "true"}, "NAME=VALUE"},
        {{"--env", "A-B=1", "--", "true"}, "NAME=VALUE"},
        {{"--env"}, "--env needs a value"},
        {{"--runs", "5", "--env", "A=1", "--", "true"}, "--runs takes"},
        {{"--runs", "ten", "--env", "A=1", "--", "true"}, "--runs takes"},
        {{"--fast", "--env", "A=1", "--", "true"}, "unknown option --fast"},
        {{"true"}, "unknown option true"},
    };
    for (const Case &c : cases) {
        const ParsedPairedRun parsed = parse_paired_run(c.arguments);
        EXPECT_FALSE(parsed.options) << c.refusal;
        EXPECT_NE(parsed.refusal.find(c.refusal), std::string::npos) << parsed.refusal;
    }
}

TEST(PairedRunStatistics, TheMedianOfThePairsRatiosAndItsVerdict)
{
    // 20 pairs; `with` takes 0.8 of `without` in every pair, whatever the
    // machine's speed did between pairs.
    std::vector<double> without, with;
    // p = 6 gives 7.0 and 5.6 seconds, p = 7 gives 1.0 and 0.8: the times differ sevenfold while
    // the ratio stays 0.8, so the interval's lower end equals the median.
    for (int p = 0; p < 20; ++p) {
        without.push_back(1.0 + p % 7);
        with.push_back(0.8 * without.back());
    }
    PairedSummary summary = summarise_pairs(without, with, 0.02);
    EXPECT_EQ(summary.pairs, 20u);
    EXPECT_DOUBLE_EQ(summary.ratio, 0.8);
    EXPECT_DOUBLE_EQ(summary.low, 0.8);
    EXPECT_STREQ(summary.verdict, "faster");
    // Swapping the lists inverts the ratio: 1 / 0.8 = 1.25, above 1 by more than the minimum
    // effect of 0.02.
    summary = summarise_pairs(with, without, 0.02);
    EXPECT_DOUBLE_EQ(summary.ratio, 1.25);
    EXPECT_STREQ(summary.verdict, "slower");
    summary = summarise_pairs(without, without, 0.02);
    EXPECT_STREQ(summary.verdict, "same");
    // Too few pairs for an interval, or a ratio within the noise: undecided.
    summary = summarise_pairs({1, 1, 1}, {0.5, 0.5, 0.5}, 0.02);
    EXPECT_STREQ(summary.verdict, "undecided");
    std::vector<double> straddling;
    // Ten ratios of 0.9 and ten of 1.1 leave both a gain and a loss beyond 2% possible, which is
    // undecided and not the same.
    for (int p = 0; p < 20; ++p) straddling.push_back(p % 2 == 0 ? 0.9 : 1.1);
    EXPECT_STREQ(summarise_pairs(std::vector<double>(20, 1), straddling, 0.02).verdict, "undecided");
    // A pair with a run of no time counts for nothing.
    EXPECT_EQ(summarise_pairs({1, 0, 1}, {1, 1, 0}, 0.02).pairs, 1u);
}

TEST(PairedRunProgram, ReportsEveryKeyForACommandThatSucceeds)
{
    const ProgramResult result =
        run_program({COPYLIB_PAIRED_RUN_PATH, "--runs", "6", "--env", "COPYLIB_NOTHING_READS_THIS=1", "--", "true"});
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::vector<std::string> lines = output_lines(result.standard_output);
    const std::vector<std::string> keys{"command", "environment", "pairs", "stopped", "median_without_seconds",
                                        "median_with_seconds", "ratio_with_over_without", "ratio_low", "ratio_high",
                                        "minimum_effect", "verdict"};
    ASSERT_EQ(lines.size(), keys.size()) << result.standard_output;
    // Line i has to begin with key i, so the order of the keys is checked along with their names.
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(lines[i].rfind(keys[i] + ": ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[2], "pairs: 6");
    EXPECT_EQ(lines[1], "environment: COPYLIB_NOTHING_READS_THIS=1");
}

TEST(PairedRunProgram, AFailingRunStopsItWithStatusOne)
{
    struct Case {
        std::vector<std::string> command;
        const char *message;
    };
    // In the second command the variable is empty without the assignment, so test -z succeeds, and
    // 1 with it, so test exits with 1. In the third, $$ is the shell's own process id: it kills
    // itself and leaves no exit status to report.
    const std::vector<Case> cases{
        // Fails on both sides: whichever the shuffled order runs first is named.
        {{"sh", "-c", "exit 3"}, "exited with status 3 ("},
        // Fails only with the assignment: the exit status is checked on both sides.
        {{"sh", "-c", "test -z \"$PAIRED_RUN_FAIL\""}, "exited with status 1 (with the assignments)"},
        {{"sh", "-c", "kill -9 $$"}, "ended by a signal"},
        {{"/nonexistent/command"}, "could not be started"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments{COPYLIB_PAIRED_RUN_PATH, "--runs", "6", "--env", "PAIRED_RUN_FAIL=1", "--"};
        arguments.insert(arguments.end(), c.command.begin(), c.command.end());
        const ProgramResult result = run_program(arguments);
        EXPECT_EQ(result.exit_status, 1) << c.message;
        // No partial report is printed, so a reader of standard output cannot take a stopped run
        // for a result.
        EXPECT_EQ(result.standard_output, "");
        EXPECT_NE(result.standard_error.find(c.message), std::string::npos) << result.standard_error;
    }
}

} // namespace
