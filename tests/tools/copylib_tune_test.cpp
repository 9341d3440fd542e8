// copylib_tune run end to end on a few sizes: what it prints, in both forms,
// the self-check's counts, its help and its refusal of an unknown option. No
// figure is judged here.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <sched.h>
#include <unistd.h>
#include <vector>

#include "tests/support/json_members.h"
#include "tests/support/run_program.h"

namespace {

// The order is part of what is tested. The JSON test compares the whole list, with tables_key
// added at the end, and the text test expects these keys as the last lines of the output. A
// self-check prints a different, shorter list.
const std::vector<std::string> keys{
    "variant",
    "outermost_cache",
    "default_nontemporal_threshold",
    "nontemporal_threshold_source",
    "processors",
    "sizes",
    "size_cap",
    "pool_bytes",
    "repetitions",
    "measured_noise",
    "canary_spread_cache",
    "canary_spread_memory",
    "nontemporal_from_single_thread",
    "nontemporal_from_all_processors",
    "recommended_nontemporal_threshold",
    "recommendation_note",
    "string_move_window",
    "medium_copy_routine",
    "recommended_string_move",
    "recommended_medium_copy",
    "apply",
    "minimum_effect",
    "undecided_sizes",
};

// The JSON form's last member, on one line: the tables, for charts.
const std::string tables_key = "tables";

// A few sizes only: the run stays within seconds.
const std::vector<std::string> quick_run{COPYLIB_TUNE_PATH, "--quick", "--max-size=512K"};

// Measured results differ between machines, so this test checks the form of the output and that
// its members agree with each other, whichever recommendations the run arrives at.
TEST(CopylibTune, JsonHasEveryKeyInOrder)
{
    std::vector<std::string> arguments = quick_run;
    arguments.push_back("--json");
    const ProgramResult result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::vector<std::string> lines = output_lines(result.standard_output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "{");
    EXPECT_EQ(lines.back(), "}");
    std::vector<std::string> order;
    const std::map<std::string, std::string> members = json_members(result.standard_output, order);
    std::vector<std::string> expected = keys;
    expected.push_back(tables_key);
    // Comparing whole vectors fails on a missing, extra, repeated or misplaced key alike.
    EXPECT_EQ(order, expected);
    // Every sweep's table, the sizes of the walked ones as asked.
    const std::string &tables = members.at(tables_key);
    // Each fragment fixes how a table begins and stops before the first measured figure. The
    // walked tables start at 262144 bytes, which is 256K, and the hot one at 128.
    for (const char *table : {"\"stores_single\": [{\"size\": 262144, \"ordinary\": ", "\"stores_all\": [{",
                              "\"string_move_walked\": [{\"size\": 262144, \"stores\": ",
                              "\"hot\": [{\"size\": 128, \"variant\": "})
        EXPECT_NE(tables.find(table), std::string::npos) << table << " in " << tables;
    EXPECT_EQ(members.at("sizes"), "\"262144..524288\"");
    EXPECT_EQ(members.at("size_cap"), "\"requested: sizes stop at 512K\"");
    EXPECT_NE(members.at("default_nontemporal_threshold"), "null");
    // The canary's spreads are fractions, written as numbers.
    for (const char *key : {"canary_spread_cache", "canary_spread_memory"}) {
        const std::string &value = members.at(key);
        EXPECT_NE(value.find_first_of("0123456789"), std::string::npos) << key;
        // Allowing only digits and dots also rules out null, a minus sign, an exponent and quotes.
        EXPECT_EQ(value.find_first_not_of("0123456789."), std::string::npos) << key << ": " << value;
    }
    // Each recommended part is in the line that applies them all; nothing
    // recommended, nothing to apply.
    const bool threshold = members.at("recommended_nontemporal_threshold") != "null";
    const bool string_move = members.at("recommended_string_move") != "\"none\"";
    const bool medium = members.at("recommended_medium_copy") != "\"none\"";
    const std::string &apply = members.at("apply");
    if (!threshold && !string_move && !medium) EXPECT_EQ(apply, "\"none\"");
    else EXPECT_EQ(apply.rfind("\"export ", 0), 0u) << apply;
    // Comparing two truth values checks both directions: a recommended setting must be in the
    // line, and one that is not recommended must be left out.
    EXPECT_EQ(apply.find("COPYLIB_NONTEMPORAL_THRESHOLD=") != std::string::npos, threshold) << apply;
    EXPECT_EQ(apply.find("COPYLIB_STRING_MOVE=") != std::string::npos, string_move) << apply;
    EXPECT_EQ(apply.find("COPYLIB_MEDIUM_COPY=") != std::string::npos, medium) << apply;
    EXPECT_NE(result.standard_error.find("copylib_tune: ["), std::string::npos);
}

TEST(CopylibTune, PrintsTheTablesThenOneKeyPerLine)
{
    const ProgramResult result = run_program(quick_run);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::vector<std::string> lines = output_lines(result.standard_output);
    // Strictly more lines than keys means something is printed above them. It also keeps the
    // subtraction in the loop from wrapping below zero.
    ASSERT_GT(lines.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Counts back from the end, so the tables above may have any length.
        const std::string &line = lines[lines.size() - keys.size() + i];
        EXPECT_EQ(line.substr(0, keys[i].size() + 2), keys[i] + ": ") << line;
    }
    // The canary is stated above the tables.
    EXPECT_EQ(lines.front().rfind("Canary (", 0), 0u) << lines.front();
    // The newline ties each label to the start of a line; without it "4K " would also match inside
    // "64K ".
    for (const char *row : {"256K ", "512K ", "4K ", "512K "})
        EXPECT_NE(result.standard_output.find(std::string("\n") + row), std::string::npos) << row;
}

const std::string usage = "usage: copylib_tune [--quick | --thorough] [--json | --env] [--max-size=BYTES]\n"
                          "                    [--min-effect=PERCENT] [--self-check] [--libc] [--help]\n";

// Every refusal: status 2, a line that names the option and the reason, the
// usage, and nothing measured.
TEST(CopylibTune, RefusesEachBadOptionSayingWhy)
{
    const std::string percent = "; give a percentage above 0 and below 100 such as 2, 2.5 or 2.5%";
    const std::string not_decimal = " is not a plain decimal (digits, an optional fraction such as .5, an optional %)";
    const std::string bytes = "; give a byte count such as 65536, 64K or 16M";
    const struct {
        std::vector<std::string> options;
        std::string line;
    } cases[] = {
        {{"--fast"}, "--fast: no such option"},
        {{"extra"}, "extra: no argument is taken"},
        {{"--max-size=lots"}, "--max-size=lots: 'lots' is not a byte count" + bytes},
        {{"--max-size=junk"}, "--max-size=junk: 'junk' is not a byte count" + bytes},
        {{"--max-size=0"}, "--max-size=0: '0' is 0, where at least one byte is needed" + bytes},
        {{"--max-size=4KiB"}, "--max-size=4KiB: '4KiB' has a suffix other than K, M or G" + bytes},
        {{"--min-effect=0"}, "--min-effect=0: '0' is not above 0 and below 100" + percent},
        {{"--min-effect=100"}, "--min-effect=100: '100' is not above 0 and below 100" + percent},
        {{"--min-effect=0x10"}, "--min-effect=0x10: '0x10'" + not_decimal + percent},
        {{"--min-effect=1e1"}, "--min-effect=1e1: '1e1'" + not_decimal + percent},
        {{"--min-effect=2x"}, "--min-effect=2x: '2x'" + not_decimal + percent},
        {{"--min-effect=-5"}, "--min-effect=-5: '-5'" + not_decimal + percent},
        {{"--min-effect=inf"}, "--min-effect=inf: 'inf'" + not_decimal + percent},
        {{"--min-effect="}, "--min-effect=: '' is empty" + percent},
        {{"--quick", "--thorough"}, "--quick and --thorough ask for two efforts: give one"},
        {{"--json", "--env"},
         "--json and --env ask for two outputs (every key as JSON, or only the line to apply): give one"},
        {{"--self-check", "--env"}, "--self-check has no plan to apply: --env prints only the line that applies one"},
    };
    for (const auto &[options, line] : cases) {
        std::vector<std::string> command{COPYLIB_TUNE_PATH};
        command.insert(command.end(), options.begin(), options.end());
        const ProgramResult result = run_program(command);
        EXPECT_EQ(result.exit_status, 2) << options[0];
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error, "copylib_tune: " + line + "\n" + usage);
    }
}

// Memory or a thread the system refuses: one line that names it and exit
// status 1, never an abort. The limits are the shell's: an address space
// too small for the pool, and thread stacks too large for the address space.
TEST(CopylibTune, EndsWithOneLineWhenMemoryOrAThreadIsRefused)
{
#ifdef COPY_BENCH_SANITIZE
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limits leave";
#else
    const struct {
        const char *limits;
        const char *said;
    } cases[] = {
        // The 256 MiB blocks never fit in 100 MB; on a machine of many
        // processors their threads may be refused first.
        {"ulimit -v 100000", "copylib_tune: cannot "},
        {"ulimit -s 4000000; ulimit -v 6000000", "copylib_tune: cannot start thread "},
    };
    // The tool starts a thread per processor it may run on (taskset narrows
    // that), so the thread case needs more than two of those.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool several = sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 2;
    for (const auto &[limits, said] : cases) {
        SCOPED_TRACE(limits);
        if (std::string(said).find("thread") != std::string::npos && !several) continue;
        const ProgramResult result = run_program(
            {"/bin/sh", "-c", std::string(limits) + "; exec \"$@\"", "sh", COPYLIB_TUNE_PATH, "--quick", "--max-size=512K"});
        EXPECT_EQ(result.exit_status, 1) << result.standard_error;
        const std::vector<std::string> lines = output_lines(result.standard_error);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(said, 0), 0u) << result.standard_error;
        EXPECT_EQ(result.standard_error.find("terminate"), std::string::npos) << result.standard_error;
    }
#endif
}

// Output that cannot be written is a failure, said on standard error.
TEST(CopylibTune, AFailedWriteOfStandardOutputFails)
{
    const ProgramResult result = run_program({"/bin/sh", "-c", std::string(COPYLIB_TUNE_PATH) + " --help >/dev/full"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, "copylib_tune: cannot write to standard output: No space left on device\n");
}

TEST(CopylibTune, HelpPrintsTheUsageAndSucceeds)
{
    const ProgramResult result = run_program({COPYLIB_TUNE_PATH, "--help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, usage);
    EXPECT_EQ(result.standard_error, "");
}

TEST(CopylibTune, TheMinimumEffectIsAnOption)
{
    // The option is given in percent and reported as a fraction with six decimals: 5 becomes
    // 0.050000 and 2.5% becomes 0.025000. The percent sign is optional. The values are compared as
    // text, so the number of decimals counts too.
    for (const auto &[option, value] : {std::pair{"--min-effect=5", "0.050000"}, std::pair{"--min-effect=2.5%", "0.025000"}}) {
        std::vector<std::string> arguments = quick_run;
        arguments.push_back("--json");
        arguments.push_back(option);
        const ProgramResult result = run_program(arguments);
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        std::vector<std::string> order;
        EXPECT_EQ(json_members(result.standard_output, order).at("minimum_effect"), value) << option;
    }
}

TEST(CopylibTune, SelfCheckCountsTheSizesAndTheFalseCalls)
{
    std::vector<std::string> arguments = quick_run;
    arguments.push_back("--self-check");
    // --json has to be the last argument added, because the text run further down removes it with
    // pop_back.
    arguments.push_back("--json");
    const ProgramResult result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    std::vector<std::string> order;
    const std::map<std::string, std::string> members = json_members(result.standard_output, order);
    EXPECT_EQ(order, (std::vector<std::string>{"variant", "processors", "sizes", "minimum_effect",
                                               "canary_spread_cache", "canary_spread_memory", "self_check_sizes",
                                               "self_check_false_calls", "self_check_undecided"}));
    // Two walked sizes on each store-kind sweep (on two threads where there
    // are two processors), the hot sizes from 128 to 512K, and 129 where the
    // AVX-512 variants' medium path is first contested.
    const int processors = std::stoi(members.at("processors"));
    const std::string &variant = members.at("variant");
    const bool avx512 = variant.find("copy_avx512") != std::string::npos;
    // The 13 powers of two run from 128 to 524288, and the 12 sizes between them from 192 to
    // 393216.
    const int hot_sizes = 13 + 12 + (avx512 ? 1 : 0); // 2^7 .. 2^19, and 1.5 x each below the last
    // Two or more processors and an AVX-512 variant give 2 + 2 + 26 = 30; one processor without
    // AVX-512 gives 2 + 0 + 25 = 27.
    EXPECT_EQ(std::stoi(members.at("self_check_sizes")), 2 + (processors > 1 ? 2 : 0) + hot_sizes);
    const int false_calls = std::stoi(members.at("self_check_false_calls"));
    const int undecided = std::stoi(members.at("self_check_undecided"));
    EXPECT_GE(false_calls, 0);
    // A size is either a false call or undecided, not both, so the two together cannot exceed the
    // sizes tested. How many there are depends on the machine and is left open.
    EXPECT_LE(false_calls + undecided, std::stoi(members.at("self_check_sizes")));
    // The text form: the table, then the same keys.
    arguments.pop_back();
    const ProgramResult text = run_program(arguments);
    ASSERT_EQ(text.exit_status, 0) << text.standard_error;
    EXPECT_NE(text.standard_output.find("Self-check: the variant against itself"), std::string::npos);
    EXPECT_NE(text.standard_output.find("\nself_check_false_calls: "), std::string::npos);
}

// Either outcome is valid, since the machine decides whether anything is recommended. What is
// checked is that the two streams agree: an export line without the "nothing applied" message, or
// the message without a line.
TEST(CopylibTune, EnvPrintsOnlyTheLineThatAppliesThePlan)
{
    std::vector<std::string> arguments = quick_run;
    arguments.push_back("--env");
    const ProgramResult result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::vector<std::string> lines = output_lines(result.standard_output);
    // Nothing when nothing is recommended: eval then changes nothing, and
    // standard error says why.
    ASSERT_LE(lines.size(), 1u) << result.standard_output;
    if (lines.empty()) {
        EXPECT_NE(result.standard_error.find("copylib_tune: nothing applied: "), std::string::npos)
            << result.standard_error;
        return;
    }
    EXPECT_EQ(result.standard_error.find("nothing applied"), std::string::npos);
    EXPECT_EQ(lines[0].rfind("export COPYLIB_", 0), 0u) << lines[0];
    // The line is meant for eval, where any one of these characters would start quoting, an
    // expansion or a further command instead of plain assignments.
    EXPECT_EQ(lines[0].find_first_of("'\"$;&|`"), std::string::npos) << "plain words only: " << lines[0];
}

} // namespace
