// Runs the built programs end to end and checks what they print and how they
// end. The programs' paths come from the build (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct Program {
    const char *name;
    const char *path;
    bool takes_any_offset; // the streaming program needs 32-byte aligned blocks
};

const std::vector<Program> programs{
    {"copy_bench_movsb", COPY_BENCH_MOVSB_PATH, true},
    {"copy_bench_stream", COPY_BENCH_STREAM_PATH, false},
};

const char *const usage_line = "usage: test.exe <bytecount> <offset>";
const std::regex rate_line(R"(Bytes/Cycle: -?[0-9]+\.[0-9]{3} Min -?[0-9]+\.[0-9]{3} Mean)");

bool priority_raise_allowed()
{
    return geteuid() == 0;
}

class ProgramTest : public testing::TestWithParam<Program> {
protected:
    ProgramResult run(const std::vector<std::string> &arguments, const RunOptions &options = {}) const
    {
        std::vector<std::string> command{GetParam().path};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_program(command, options);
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
        const std::vector<std::string> lines = output_lines(result.standard_output);
        ASSERT_EQ(lines.size(), expected_start.size() + 1) << result.standard_output;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected_start);
        EXPECT_TRUE(std::regex_match(lines.back(), rate_line)) << lines.back();
        EXPECT_EQ(result.standard_output.back(), '\n');
    }

    void expect_usage_error(const std::vector<std::string> &arguments) const
    {
        SCOPED_TRACE(testing::Message() << GetParam().name << " with " << testing::PrintToString(arguments));
        const ProgramResult result = run(arguments);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.standard_output, std::string(usage_line) + "\n");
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

TEST_P(ProgramTest, WarnsAndGoesOnWhenThePriorityRaiseIsRefused)
{
    if (!priority_raise_allowed()) {
        // Already covered: every measurement above ran unprivileged.
        GTEST_SKIP() << "not root: the raise is refused in every test";
    }
    expect_measurement({"4096", "0"}, "ByteCount: 4096, Offset=0, Runs=488281", true,
                       RunOptions{.as_unprivileged_user = true});
}

TEST_P(ProgramTest, ReportsAFailedAllocationWithTheUsageLine)
{
#ifdef COPY_BENCH_SANITIZE
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    SCOPED_TRACE(GetParam().name);
    // 4 x (2147483647 + 256) bytes cannot fit under a 1 GiB address-space limit.
    const ProgramResult result = run({"2147483647", "0"}, RunOptions{.address_space_limit = rlim_t{1} << 30});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, std::string(usage_line) + "\n");
    EXPECT_EQ(result.standard_error, "");
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<Program> &info) { return std::string(info.param.name); });

TEST(StreamProgram, RefusesOffsetsItsAlignedMovesCannotTake)
{
    for (const char *offset : {"1", "5", "16", "31", "33", "63"}) {
        const ProgramResult result = run_program({COPY_BENCH_STREAM_PATH, "16384", offset});
        EXPECT_EQ(result.exit_status, 1) << offset;
        EXPECT_EQ(result.standard_output,
                  "copy_bench_stream needs an offset of 0, 32 or 64: it moves 32-byte aligned blocks\n");
        EXPECT_EQ(result.standard_error, "");
    }
}

TEST(StreamProgram, ReportsAUsageErrorBeforeTheOffsetRule)
{
    const ProgramResult result = run_program({COPY_BENCH_STREAM_PATH, "0", "5"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, std::string(usage_line) + "\n");
}

} // namespace
