// copylib_info, run as a program: its lines carry exactly the facts the
// library gives in this process, in the documented format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "copylib/compare/compare_names.h"
#include "copylib/compare/fast_compare_target.h"
#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/move/fast_move_target.h"
#include "copylib/move/move_names.h"
#include "copylib/processor/nontemporal_threshold_default.h"
#include "copylib/processor/nontemporal_threshold_environment.h"
#include "copylib/set/fast_set_target.h"
#include "copylib/set/set_names.h"
#include "copylib/tuning/count_ranges.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/tuning/tuning_environment.h"
#include "copylib/variant_names.h"

namespace {

std::vector<std::string> run_tool()
{
    std::vector<std::string> lines;
    FILE *pipe = popen(COPYLIB_INFO_PATH, "r");
    if (!pipe) return lines;
    std::string line;
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_TRUE(line.empty()) << "unterminated last line: " << line;
    return lines;
}

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%" PRIx32, value);
    return text;
}

// The lines after the plan's, each tested on its own.
bool is_move_or_set_line(const std::string &line)
{
    return line.starts_with("move_routine: ") || line.starts_with("set_routine: ") ||
           line.starts_with("compare_routine: ") || line.starts_with("differ_routine: ");
}

TEST(CopylibInfoTool, PrintsTheLibrarysFactsOnePerLine)
{
    ProcessorVendor vendor = 0;
    std::uint32_t family = 0;
    std::uint32_t model = 0;
    processor_identity(&vendor, &family, &model);
    const char *names[] = {"other", "Intel", "AMD", "VIA/Centaur", "Cyrix", "NexGen"};
    const std::vector<std::pair<std::string, std::string>> expected{
        {"version", COPY_BENCH_VERSION},
        {"vendor_code", std::to_string(vendor)},
        {"vendor_name", names[vendor <= 5 ? vendor : 0]},
        {"family", hex(family)},
        {"model", hex(model)},
        {"instruction_set_level", std::to_string(instruction_set_level())},
        {"unaligned_load_rating", std::to_string(unaligned_load_rating())},
        {"store256_rating", std::to_string(store256_rating())},
        {"data_cache_size_1", std::to_string(data_cache_size(1))},
        {"data_cache_size_2", std::to_string(data_cache_size(2))},
        {"data_cache_size_3", std::to_string(data_cache_size(3))},
        {"data_cache_size_4", std::to_string(data_cache_size(4))},
        {"nontemporal_threshold", std::to_string(get_nontemporal_threshold())},
        {"variant", copy_routine_name(select_copy_variant())},
        {"nontemporal_threshold_source", nontemporal_threshold_source_name(nontemporal_threshold_default().source)},
    };
    std::vector<std::string> lines = run_tool();
    // The plan's lines follow the facts; their own tests are below.
    std::erase_if(lines, [](const std::string &line) { return line.starts_with("plan_"); });
    // So do the move and fill routines' lines; their own test is below.
    std::erase_if(lines, is_move_or_set_line);
    // Whoever runs the tests may have set the variable; its own tests follow.
    if (environment_threshold().present && environment_threshold().text.verdict != ThresholdTextVerdict::accepted)
        lines.pop_back();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i].first + ": " + expected[i].second);
}

// The last four lines: the routines fast_move, fast_set, fast_compare and
// fast_differ bind in this process.
TEST(CopylibInfoTool, EndsWithTheMoveFillAndCompareRoutines)
{
    const std::vector<std::string> lines = run_tool();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], std::string("move_routine: ") + move_routine_name(select_move_routine()));
    EXPECT_EQ(lines[lines.size() - 3], std::string("set_routine: ") + set_routine_name(select_set_routine()));
    EXPECT_EQ(lines[lines.size() - 2],
              std::string("compare_routine: ") + compare_routine_name(select_compare_routine()));
    EXPECT_EQ(lines.back(), std::string("differ_routine: ") + compare_routine_name(select_differ_routine()));
}

// The tool run with variables set for it alone (the threshold's unless named).
class InfoToolWithVariable : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto &[name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    void set_for_the_tool(const char *name, const char *value)
    {
        const char *present = std::getenv(name);
        saved_.emplace_back(name, present ? std::optional<std::string>(present) : std::nullopt);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    std::vector<std::string> run_with(const char *value)
    {
        set_for_the_tool(nontemporal_threshold_variable, value);
        return run_tool();
    }
    // The last lines, from "nontemporal_threshold: ..." on, without "variant".
    static std::vector<std::string> threshold_lines(const std::vector<std::string> &lines)
    {
        std::vector<std::string> kept;
        for (const std::string &line : lines)
            if (line.starts_with("nontemporal_threshold")) kept.push_back(line);
        return kept;
    }

    // The plan's lines, from "plan_nontemporal_threshold" on.
    static std::vector<std::string> plan_lines(const std::vector<std::string> &lines)
    {
        std::vector<std::string> kept;
        for (const std::string &line : lines)
            if (line.starts_with("plan_")) kept.push_back(line);
        return kept;
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(InfoToolWithVariable, ReportsAValidValueAsTheThresholdFromTheEnvironment)
{
    EXPECT_EQ(threshold_lines(run_with("24M")),
              (std::vector<std::string>{"nontemporal_threshold: 25165824", "nontemporal_threshold_source: environment"}));
}

TEST_F(InfoToolWithVariable, ReportsWhyAnInvalidValueWasIgnored)
{
    const std::string library_default = std::to_string(data_cache_size(0) != 0 ? data_cache_size(0) / 2 : 4194304);
    const std::string source = data_cache_size(0) / 2 != 0 ? "cpuid" : "fallback";
    const std::pair<const char *, const char *> cases[] = {
        {"", "is empty"},
        {"16Q", "has a suffix other than K, M or G"},
        {"sixteen", "is not a byte count"},
        {"0", "is 0, which is no threshold (1 streams every large block)"},
        {"20000000000G", "exceeds 2^64 - 1 bytes"},
    };
    for (const auto &[value, reason] : cases) {
        const std::vector<std::string> lines = run_with(value);
        EXPECT_EQ(threshold_lines(lines),
                  (std::vector<std::string>{"nontemporal_threshold: " + library_default,
                                            "nontemporal_threshold_source: " + source,
                                            std::string("nontemporal_threshold_rejected: "
                                                        "COPYLIB_NONTEMPORAL_THRESHOLD ") +
                                                reason}))
            << value;
        // The rejection is the last of the facts, before the plan's lines.
        const auto plan = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string &line) { return line.starts_with("plan_"); });
        ASSERT_NE(plan, lines.begin());
        EXPECT_TRUE(std::prev(plan)->starts_with("nontemporal_threshold_rejected: ")) << value;
    }
}

struct PlanCase {
    const char *name;
    const char *string_move; // nullptr: unset
    const char *medium_copy;
    // The lines for string move and medium copy, and whether copy_tuned is bound.
    std::vector<std::string> part_lines;
    bool tuned;
};

const PlanCase schedule_cases[] = {
    {"Unset", nullptr, nullptr, {"plan_string_move: none (default)", "plan_medium_copy: none (default)"}, false},
    {"StringMoveAlone", "32K-1M,16M-", nullptr,
     {"plan_string_move: 32K-1M,16M- (environment)", "plan_medium_copy: none (default)"}, true},
    {"RefusedBoth", "1K-", "1K-4K,2K-8K",
     {"plan_string_move: 1K- (environment)", "plan_medium_copy: none (default)",
      "plan_medium_copy_rejected: COPYLIB_MEDIUM_COPY ranges overlap: 1K-4K and 2K-8K"}, true},
    {"RefusedString", "8K-4K", nullptr,
     {"plan_string_move: none (default)",
      "plan_string_move_rejected: COPYLIB_STRING_MOVE range 8K-4K holds no count (FROM must be below TO)",
      "plan_medium_copy: none (default)"}, false},
    {"BadNumber", "1K-2Q", nullptr,
     {"plan_string_move: none (default)",
      "plan_string_move_rejected: COPYLIB_STRING_MOVE TO of item 1 has a suffix other than K, M or G",
      "plan_medium_copy: none (default)"}, false},
};

void PrintTo(const PlanCase &row, std::ostream *out) { *out << row.name; }

class InfoToolPlan : public InfoToolWithVariable, public ::testing::WithParamInterface<PlanCase> {};

// After the facts: the threshold with its source, each part of the plan with
// its source and the reason for a refusal, and the binding.
TEST_P(InfoToolPlan, ShowsThePlanInForceAfterTheFacts)
{
    set_for_the_tool(string_move_variable, GetParam().string_move);
    set_for_the_tool(medium_copy_variable, GetParam().medium_copy);
    std::vector<std::string> lines = run_tool();
    std::erase_if(lines, is_move_or_set_line);
    const std::vector<std::string> plan = plan_lines(lines);
    ASSERT_GE(plan.size(), 4u);
    // The plan's lines come last but for the move and fill routines' lines,
    // after the facts as they always were.
    EXPECT_EQ(lines.end() - plan.size(), std::find(lines.begin(), lines.end(), plan.front()));
    const std::string variant = copy_routine_name(select_copy_variant());
    EXPECT_EQ(plan[0], "plan_nontemporal_threshold: " + std::to_string(get_nontemporal_threshold()) + " (" +
                           nontemporal_threshold_source_name(nontemporal_threshold_default().source) + ")");
    const std::vector<std::string> parts(plan.begin() + 1, plan.begin() + 1 + GetParam().part_lines.size());
    EXPECT_EQ(parts, GetParam().part_lines);
    const std::string binding = plan[1 + GetParam().part_lines.size()];
    EXPECT_EQ(binding, "plan_binding: " + (GetParam().tuned ? "copy_tuned over " + variant : variant));
    // The exact routine: the variant, or the shape of its tuned entry the
    // plan binds (here string moves from past the short path, the counts
    // below them left to the variant).
    std::string entry_name = variant;
    if (GetParam().tuned) {
        const TunedEntry *entry = tuned_entry_for(select_copy_variant());
        const std::uint64_t lowest = parse_count_ranges(GetParam().string_move).ranges.ranges[0].from;
        entry_name = entry->name_of(entry->shape_for(lowest, lowest));
    }
    EXPECT_EQ(plan[2 + GetParam().part_lines.size()], "plan_entry: " + entry_name);
    // The variant line names the variant under copy_tuned, as it always did.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "variant: " + variant), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Variables, InfoToolPlan, ::testing::ValuesIn(schedule_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Where both lists hold a count the medium path comes first: the routes in
// the order copy_tuned tests them.
TEST_F(InfoToolWithVariable, ListsTheRoutesInTheOrderTheyAreTested)
{
    set_for_the_tool(string_move_variable, "32K-1M,16M-");
    set_for_the_tool(medium_copy_variable, "129-2K");
    const std::vector<std::string> plan = plan_lines(run_tool());
    ASSERT_FALSE(plan.empty());
    const std::string variant = copy_routine_name(select_copy_variant());
    const CopyFunction medium = medium_copy_for(select_copy_variant(), nullptr);
    const std::string medium_route = medium ? std::string(" 129-2K ") + copy_routine_name(medium) + "," : "";
    EXPECT_EQ(plan.back(), "plan_routes:" + medium_route +
                               " 32K-1M copy_string_move, 16M- copy_string_move, other " + variant);
}

// Facts that never arrived (a full device) are a failure, said on standard
// error.
TEST(CopylibInfoTool, FailsWhenItsOutputCannotBeWritten)
{
    const std::string command = std::string(COPYLIB_INFO_PATH) + " 2>&1 >/dev/full";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said, "copylib_info: cannot write to standard output: No space left on device\n");
}

// The tool takes no argument: --help answers with the usage, anything else
// is refused, never answered with the listing.
TEST(CopylibInfoTool, AnswersHelpAndRefusesAnyOtherArgument)
{
    struct Case {
        const char *arguments;
        int status;
        const char *stdout_starts;
    };
    const Case cases[] = {
        {" --help", 0, "usage: copylib_info [--help]"},
        {" --bogus", 2, ""},
        {" extra", 2, ""},
        {" --help extra", 2, ""},
    };
    for (const Case &row : cases) {
        const std::string command = std::string(COPYLIB_INFO_PATH) + row.arguments + " 2>/dev/null";
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        for (int c; (c = std::fgetc(pipe)) != EOF;) out.push_back(static_cast<char>(c));
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << row.arguments;
        EXPECT_EQ(WEXITSTATUS(status), row.status) << row.arguments;
        EXPECT_EQ(out.rfind(row.stdout_starts, 0), 0u) << row.arguments << ": " << out;
        if (row.status != 0) {
            EXPECT_EQ(out, "") << row.arguments;
        }
    }
}

} // namespace
