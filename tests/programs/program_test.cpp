// Runs the built programs end to end and checks what they print and how they
// end. The programs' paths come from the build (see CMakeLists.txt). Built
// twice: for the native programs, and with COPY_BENCH_UNDER_WINE for the
// Windows executables, run under Wine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct Program {
    const char *name;
    const char *path;
    bool takes_any_offset; // the streaming program needs 32-byte aligned blocks
};

const std::vector<Program> programs{
    {"copy_bench_dispatch", COPY_BENCH_DISPATCH_PATH, true},
    {"copy_bench_movsb", COPY_BENCH_MOVSB_PATH, true},
    {"copy_bench_stream", COPY_BENCH_STREAM_PATH, false},
};

#ifdef COPY_BENCH_UNDER_WINE
// The Windows C runtime writes standard output in text mode: every line ends in CR LF.
const std::string line_end = "\r\n";
const std::vector<std::string> launcher{COPY_BENCH_WINE_RUNNER, "run", COPY_BENCH_WINE_PREFIX};
// Wine grants the priority class and thread priority itself, to any user.
bool priority_raise_allowed() { return true; }
#else
const std::string line_end = "\n";
const std::vector<std::string> launcher{};
bool priority_raise_allowed() { return geteuid() == 0; }
#endif

const std::string usage_line = "usage: test.exe <bytecount> <offset>";
// A measured rate: an optional minus, digits, a point and three decimals.
bool is_rate(std::string_view text)
{
    if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    const std::string_view::size_type point = text.find('.');
    const auto all_digits = [](std::string_view digits) {
        return !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    return point != std::string_view::npos && all_digits(text.substr(0, point)) &&
           text.size() - point - 1 == 3 && all_digits(text.substr(point + 1));
}

// "Bytes/Cycle: <rate> Min <rate> Mean"
bool is_rate_line(std::string_view line)
{
    constexpr std::string_view start = "Bytes/Cycle: ";
    constexpr std::string_view middle = " Min ";
    constexpr std::string_view end = " Mean";
    if (!line.starts_with(start) || !line.ends_with(end)) {
        return false;
    }
    line = line.substr(start.size(), line.size() - start.size() - end.size());
    const std::string_view::size_type split = line.find(middle);
    return split != std::string_view::npos && is_rate(line.substr(0, split)) &&
           is_rate(line.substr(split + middle.size()));
}

ProgramResult run_command(const char *path, const std::vector<std::string> &arguments, const RunOptions &options = {})
{
    std::vector<std::string> command = launcher;
    command.push_back(path);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_program(command, options);
}

// The output's lines without their ends; fails the test when a line is not
// ended with this platform's line end.
std::vector<std::string> lines_of(const std::string &output)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < output.size()) {
        const std::string::size_type end = output.find(line_end, start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unended line: " << testing::PrintToString(output.substr(start));
            break;
        }
        lines.push_back(output.substr(start, end - start));
        start = end + line_end.size();
    }
    for (const std::string &line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line-end character in "
                                                                 << testing::PrintToString(line);
    }
    return lines;
}

TEST(RateLineCheck, AcceptsTheReportFormatOnly)
{
    for (const char *line : {"Bytes/Cycle: 78.019 Min 63.751 Mean", "Bytes/Cycle: -0.500 Min 0.000 Mean"}) {
        EXPECT_TRUE(is_rate_line(line)) << line;
    }
    for (const char *line : {"Bytes/Cycle: 78.01 Min 63.751 Mean", "Bytes/Cycle: 78.0190 Min 63.751 Mean",
                             "Bytes/Cycle: .019 Min 63.751 Mean", "Bytes/Cycle: 78.019 Min nan Mean",
                             "Bytes/Cycle: inf Min 1.000 Mean", "Bytes/Cycle: 78.019 Min 63.751 Mean ",
                             "Bytes/Cycle: 78.019  Min 63.751 Mean", "Bytes/cycle: 78.019 Min 63.751 Mean",
                             "Bytes/Cycle: 1,000 Min 2.000 Mean", "Bytes/Cycle: --1.000 Min 2.000 Mean"}) {
        EXPECT_FALSE(is_rate_line(line)) << line;
    }
}

class ProgramTest : public testing::TestWithParam<Program> {
protected:
    ProgramResult run(const std::vector<std::string> &arguments, const RunOptions &options = {}) const
    {
        return run_command(GetParam().path, arguments, options);
    }

    // A completed measurement: the first line exactly, the warnings the
    // platform calls for, then the rate line; nothing on standard error.
    void expect_measurement(const std::vector<std::string> &arguments, const std::string &first_line,
                            bool expect_warnings, const RunOptions &options = {}) const
    {
        SCOPED_TRACE(testing::Message() << GetParam().name << " with " << testing::PrintToString(arguments));
        const ProgramResult result = run(arguments, options);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_error, "");
        std::vector<std::string> expected_start{first_line};
        if (expect_warnings) {
            expected_start.push_back("SetPriorityClass failed");
            expected_start.push_back("SetThreadPriority failed");
        }
        const std::vector<std::string> lines = lines_of(result.standard_output);
        ASSERT_EQ(lines.size(), expected_start.size() + 1) << result.standard_output;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected_start);
        EXPECT_TRUE(is_rate_line(lines.back())) << lines.back();
    }

    void expect_usage_error(const std::vector<std::string> &arguments) const
    {
        SCOPED_TRACE(testing::Message() << GetParam().name << " with " << testing::PrintToString(arguments));
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.standard_output, usage_line + line_end);
        EXPECT_EQ(result.standard_error, "");
    }
};

TEST_P(ProgramTest, MeasuresWithItsDefaults)
{
    expect_measurement({}, "ByteCount: 16384, Offset=0, Runs=122070", !priority_raise_allowed());
}

TEST_P(ProgramTest, MeasuresTheSizesAndOffsetsAsked)
{
    expect_measurement({"1", "0"}, "ByteCount: 1, Offset=0, Runs=1000000", !priority_raise_allowed());
    expect_measurement({" +4294967312kB", "64", "ignored"}, "ByteCount: 16, Offset=64, Runs=1000000",
                       !priority_raise_allowed());
    expect_measurement({"3000000", "32"}, "ByteCount: 3000000, Offset=32, Runs=666", !priority_raise_allowed());
    expect_measurement({"1000", "abc"}, "ByteCount: 1000, Offset=0, Runs=1000000", !priority_raise_allowed());
    if (GetParam().takes_any_offset) {
        expect_measurement({"4097", "7"}, "ByteCount: 4097, Offset=7, Runs=488162", !priority_raise_allowed());
    }
}

TEST_P(ProgramTest, RefusesBadArgumentsWithTheUsageLine)
{
    for (const std::vector<std::string> &arguments : std::vector<std::vector<std::string>>{
             {"0"}, {"-1"}, {"abc"}, {""}, {"0x40"}, {"2147483648"}, {"100", "65"}, {"100", "-1"}}) {
        expect_usage_error(arguments);
    }
}

#ifndef COPY_BENCH_UNDER_WINE // Wine grants the raise to every user
TEST_P(ProgramTest, WarnsAndGoesOnWhenThePriorityRaiseIsRefused)
{
    if (!priority_raise_allowed()) {
        // Already covered: every measurement above ran unprivileged.
        GTEST_SKIP() << "not root: the raise is refused in every test";
    }
    expect_measurement({"4096", "0"}, "ByteCount: 4096, Offset=0, Runs=488281", true,
                       RunOptions{.as_unprivileged_user = true});
}
#endif

TEST_P(ProgramTest, ReportsAFailedAllocationWithTheUsageLine)
{
#ifdef COPY_BENCH_SANITIZE
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    SCOPED_TRACE(GetParam().name);
    // 4 x (2147483647 + 256) bytes cannot fit under a 4 GiB address-space
    // limit, which leaves room for the program itself (and for Wine).
    const ProgramResult result = run({"2147483647", "0"}, RunOptions{.address_space_limit = rlim_t{4} << 30});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, usage_line + line_end);
    EXPECT_EQ(result.standard_error, "");
#endif
}

// Output that cannot be written (a full device) is no completed measurement:
// exit status 1, where every line written whole ends 0, and nothing said on
// standard error, where the programs never write. Not under Wine: its
// launcher writes the program's output to a file first, so the program never
// meets the device.
#ifndef COPY_BENCH_UNDER_WINE
TEST_P(ProgramTest, EndsWithStatusOneWhenItsOutputCannotBeWritten)
{
    for (const std::vector<std::string> &arguments :
         std::vector<std::vector<std::string>>{{"64", "0"}, {"4096", "32"}, {"0"}}) {
        SCOPED_TRACE(testing::Message() << GetParam().name << " with " << testing::PrintToString(arguments));
        std::vector<std::string> command{"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
        command.insert(command.end(), launcher.begin(), launcher.end());
        command.push_back(GetParam().path);
        command.insert(command.end(), arguments.begin(), arguments.end());
        const ProgramResult result = run_program(command);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.standard_error, "");
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<Program> &info) { return std::string(info.param.name); });

TEST(StreamProgram, RefusesOffsetsItsAlignedMovesCannotTake)
{
    for (const char *offset : {"1", "5", "16", "31", "33", "63"}) {
        const ProgramResult result = run_command(COPY_BENCH_STREAM_PATH, {"16384", offset});
        EXPECT_EQ(result.exit_status, 1) << offset;
        EXPECT_EQ(result.standard_output,
                  "copy_bench_stream needs an offset of 0, 32 or 64: it moves 32-byte aligned blocks" + line_end);
        EXPECT_EQ(result.standard_error, "");
    }
}

TEST(StreamProgram, ReportsAUsageErrorBeforeTheOffsetRule)
{
    const ProgramResult result = run_command(COPY_BENCH_STREAM_PATH, {"0", "5"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, usage_line + line_end);
}

#ifdef COPY_BENCH_UNDER_WINE
// Runs a Windows program and its native twin; both succeed, say nothing on
// standard error and print the same lines. Returns the native output.
std::string expect_same_output(const char *windows_path, const char *native_path)
{
    const ProgramResult windows = run_command(windows_path, {});
    const ProgramResult native = run_program({native_path});
    EXPECT_EQ(windows.exit_status, 0);
    EXPECT_EQ(windows.standard_error, "");
    EXPECT_EQ(native.exit_status, 0);
    EXPECT_EQ(lines_of(windows.standard_output), output_lines(native.standard_output));
    return native.standard_output;
}

// The Windows build detects the same processor facts and binds the same
// variant as the native one: the detection reads CPUID, which Wine passes
// through untouched.
TEST(WindowsInfoTool, ReportsWhatTheNativeToolReports)
{
    const std::string output = expect_same_output(COPY_BENCH_INFO_PATH, COPY_BENCH_NATIVE_INFO_PATH);
    EXPECT_NE(output.find("variant: copy_"), std::string::npos) << output;
}

// COPYLIB_NONTEMPORAL_THRESHOLD reaches the Windows build through Wine's
// environment and is read as the native build reads it, valid or not.
TEST(WindowsInfoTool, ReadsTheThresholdVariableAsTheNativeToolDoes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"24M", "nontemporal_threshold: 25165824\nvariant: "},
        {"16Q", "nontemporal_threshold_rejected: COPYLIB_NONTEMPORAL_THRESHOLD has a suffix other than K, M or G"},
    };
    for (const auto &[value, expected] : cases) {
        setenv("COPYLIB_NONTEMPORAL_THRESHOLD", value, 1);
        const std::string output = expect_same_output(COPY_BENCH_INFO_PATH, COPY_BENCH_NATIVE_INFO_PATH);
        EXPECT_NE(output.find(expected), std::string::npos) << output;
    }
    unsetenv("COPYLIB_NONTEMPORAL_THRESHOLD");
}

// The tuning variables too, and the plan they make.
TEST(WindowsInfoTool, ReadsTheTuningVariablesAsTheNativeToolDoes)
{
    setenv("COPYLIB_STRING_MOVE", "32K-1M,16M-", 1);
    setenv("COPYLIB_MEDIUM_COPY", "1K-4K,2K-8K", 1);
    const std::string output = expect_same_output(COPY_BENCH_INFO_PATH, COPY_BENCH_NATIVE_INFO_PATH);
    EXPECT_NE(output.find("plan_string_move: 32K-1M,16M- (environment)\n"), std::string::npos) << output;
    EXPECT_NE(output.find("plan_medium_copy_rejected: COPYLIB_MEDIUM_COPY ranges overlap: 1K-4K and 2K-8K\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("plan_binding: copy_tuned over copy_"), std::string::npos) << output;
    unsetenv("COPYLIB_STRING_MOVE");
    unsetenv("COPYLIB_MEDIUM_COPY");
}

// Rates that are infinite or undefined print as the native build prints
// them ("inf", "nan"), not in the Windows C runtime's own spelling.
TEST(WindowsReport, PrintsRatesAsTheNativeBuildDoes)
{
    const std::string output = expect_same_output(COPY_BENCH_RATE_LINES_PATH, COPY_BENCH_NATIVE_RATE_LINES_PATH);
    EXPECT_NE(output.find("inf"), std::string::npos) << output;
    EXPECT_NE(output.find("nan"), std::string::npos) << output;
}
#endif

} // namespace
