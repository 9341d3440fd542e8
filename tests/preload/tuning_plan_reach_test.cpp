// The preload library's memcpy honours the tuning plan in the environment: a
// count that COPYLIB_STRING_MOVE names is first read by REP MOVSB, one it
// leaves out by the variant's moves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct ReachCase {
    const char *name;
    std::vector<std::string> environment;
    const char *count;
    const char *first_read;
    bool needs_medium_path = false; // AVX: below it medium ranges fall through
};

const ReachCase reach_cases[] = {
    {"NoPlan", {}, "8192", "other"},
    {"CountInARange", {"COPYLIB_STRING_MOVE=4K-16K"}, "8192", "string move"},
    {"CountBelowTheRange", {"COPYLIB_STRING_MOVE=16K-"}, "8192", "other"},
    {"EveryCount", {"COPYLIB_STRING_MOVE=0-"}, "300", "string move"},
    // The medium path before the string move where both name the count.
    {"MediumFirst", {"COPYLIB_STRING_MOVE=0-", "COPYLIB_MEDIUM_COPY=129-2K"}, "1000", "other", true},
    // A refused list is not applied at all.
    {"RefusedList", {"COPYLIB_STRING_MOVE=4K-16K,8K-"}, "8192", "other"},
};

void PrintTo(const ReachCase &row, std::ostream *out) { *out << row.name; }

class PreloadTuningPlan : public testing::TestWithParam<ReachCase> {};

TEST_P(PreloadTuningPlan, ReachesTheInterposedMemcpy)
{
    if (GetParam().needs_medium_path && !__builtin_cpu_supports("avx")) GTEST_SKIP() << "no medium path without AVX";
    std::vector<std::string> command{"/usr/bin/env", "-u", "COPYLIB_STRING_MOVE", "-u", "COPYLIB_MEDIUM_COPY",
                                     std::string("LD_PRELOAD=") + COPYLIB_PRELOAD_PATH};
    command.insert(command.end(), GetParam().environment.begin(), GetParam().environment.end());
    command.push_back(FIRST_READ_FIXTURE_PATH);
    command.push_back(GetParam().count);
    const ProgramResult result = run_program(command);
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.standard_output, std::string(GetParam().first_read) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Plans, PreloadTuningPlan, testing::ValuesIn(reach_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Without the preload library the C library's own memcpy runs: the fixture
// tells the two apart only through the plan above.
TEST(PreloadTuningPlanFixture, CopiesRightWithoutThePreloadLibrary)
{
    const ProgramResult result = run_program({FIRST_READ_FIXTURE_PATH, "8192"});
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_TRUE(result.standard_output == "string move\n" || result.standard_output == "other\n")
        << result.standard_output;
}

} // namespace
