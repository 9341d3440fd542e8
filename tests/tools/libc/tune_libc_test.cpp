// copylib_tune --libc and its probe run end to end on a few sizes: what they
// print in each form. No figure is judged here: which line wins is the
// machine's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/json_members.h"
#include "tests/support/run_program.h"

namespace {

// Runs the built copylib_tune and copylib_libc_probe as separate programs and checks their exit
// statuses and the form of what they print. Each tuner test copies quick_run and appends its own
// options, so the shared arguments stay as they are. Whether a tunable is recommended depends on
// the machine, so the tests take either outcome and check that it is reported consistently. The
// tuner tests need a C library that --libc accepts, since they assert exit status 0.
const std::vector<std::string> quick_run{COPYLIB_TUNE_PATH, "--libc", "--quick", "--max-size=2K"};

TEST(CopylibTuneLibc, JsonNamesTheLibraryEachTunableAndTheLine)
{
    std::vector<std::string> arguments = quick_run;
    arguments.push_back("--json");
    const ProgramResult result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    std::vector<std::string> order;
    const std::map<std::string, std::string> members = json_members(result.standard_output, order);
    for (const char *key : {"libc", "libc_version", "loader", "processor", "sizes", "minimum_effect",
                            "trials_crossovers", "recommendation_note", "glibc_tunables", "tunables", "table"})
        EXPECT_TRUE(members.count(key)) << key << " in " << result.standard_output;
    // The members come back as JSON text, so a string keeps its quotes; an empty one is two quote
    // characters, which is what the test for a recommendation below compares with.
    EXPECT_EQ(members.at("libc"), "\"GNU C library\"");
    EXPECT_EQ(members.at("sizes"), "\"512..2048\"");
    const std::string &tunables = members.at("tunables");
    EXPECT_NE(tunables.find("\"glibc.cpu.x86_rep_movsb_threshold\": {\"default\": "), std::string::npos) << tunables;
    // Empty when nothing is recommended, else the line itself, its tunables'
    // recommended values set.
    const std::string &line = members.at("glibc_tunables");
    if (line != "\"\"") {
        EXPECT_EQ(line.rfind("\"glibc.cpu.", 0), 0u) << line;
        EXPECT_NE(tunables.find("\"recommended\": "), std::string::npos);
        // This searches the text as printed, so the order of a row's keys and its spacing count
        // too.
        EXPECT_NE(members.at("table").find("{\"function\": \"memcpy\", \"size\": 512, \"placement\": \"0\""),
                  std::string::npos);
    }
    // Progress goes to standard error, which leaves standard output as JSON alone.
    EXPECT_NE(result.standard_error.find("copylib_tune: --libc: crossovers, trial "), std::string::npos);
}

TEST(CopylibTuneLibc, SelfCheckCountsEveryCase)
{
    std::vector<std::string> arguments = quick_run;
    arguments.insert(arguments.end(), {"--self-check", "--json"});
    const ProgramResult result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    std::vector<std::string> order;
    const std::map<std::string, std::string> members = json_members(result.standard_output, order);
    // Five sizes, three placements, three functions.
    EXPECT_EQ(members.at("self_check_sizes"), "45");
    // How many calls are false or undecided is up to the machine, so only the members' presence is
    // checked.
    EXPECT_TRUE(members.count("self_check_false_calls"));
    EXPECT_TRUE(members.count("self_check_undecided"));
}

TEST(CopylibTuneLibc, EnvPrintsTheExportLineOrSaysWhyNot)
{
    std::vector<std::string> arguments = quick_run;
    arguments.push_back("--env");
    const ProgramResult result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    // Nothing to recommend is a result and not an error: the status is still 0, standard output
    // stays empty, and the reason goes to standard error.
    if (result.standard_output.empty())
        EXPECT_NE(result.standard_error.find("copylib_tune: --libc: nothing recommended"), std::string::npos)
            << result.standard_error;
    else
        EXPECT_EQ(result.standard_output.rfind("export GLIBC_TUNABLES='glibc.cpu.", 0), 0u) << result.standard_output;
}

TEST(LibcProbe, OneLinePerCaseInTheirOrder)
{
    const ProgramResult result =
        run_program({COPYLIB_LIBC_PROBE_PATH, "--outermost-cache=1048576", "memcpy:4096:64", "memset:512:0",
                     "memmove:2097152:walk"});
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::vector<std::string> lines = output_lines(result.standard_output);
    ASSERT_EQ(lines.size(), 3u);
    // The space that ends each prefix makes the placement match whole: 640 would not pass for 64.
    EXPECT_EQ(lines[0].rfind("memcpy 4096 64 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("memset 512 0 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("memmove 2097152 walk ", 0), 0u) << lines[2];
    for (const std::string &line : lines) EXPECT_GT(std::stod(line.substr(line.rfind(' ') + 1)), 0) << line;
}

TEST(LibcProbe, RefusesWhatIsNotACase)
{
    // Each of these stands beside the valid case memcpy:64:0, so the refusal comes from it alone,
    // and one bad argument stops the whole run. 1M is refused here although copylib_tune takes 2K
    // for --max-size.
    for (const char *argument : {"memcpy:4096", "bcopy:64:0", "--bytes-per-timing=0", "--outermost-cache=1M"}) {
        const ProgramResult result = run_program({COPYLIB_LIBC_PROBE_PATH, argument, "memcpy:64:0"});
        EXPECT_EQ(result.exit_status, 2) << argument;
        EXPECT_NE(result.standard_error.find("usage: copylib_libc_probe"), std::string::npos);
    }
    // With no case there is nothing to time, which counts as wrong usage and not as an empty
    // success.
    EXPECT_EQ(run_program({COPYLIB_LIBC_PROBE_PATH}).exit_status, 2);
}

} // namespace
