// copylib_tune run end to end on a few sizes: what it prints, in both forms,
// and its refusal of an unknown option. No figure is judged here.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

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
};

// The JSON form's last member, on one line: the tables, for charts.
const std::string tables_key = "tables";

// A few sizes only: the run stays within seconds.
const std::vector<std::string> quick_run{COPYLIB_TUNE_PATH, "--quick", "--max-size=512K"};

// "key": value lines of the one-level object the tool prints.
std::map<std::string, std::string> json_members(const std::string &text, std::vector<std::string> &order)
{
    std::map<std::string, std::string> members;
    for (const std::string &line : output_lines(text)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.find("\": ");
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string value = line.substr(close + 3);
        if (!value.empty() && value.back() == ',') value.pop_back();
        order.push_back(line.substr(open + 1, close - open - 1));
        members[order.back()] = value;
    }
    return members;
}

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
    EXPECT_EQ(order, expected);
    // Every sweep's table, the sizes of the walked ones as asked.
    const std::string &tables = members.at(tables_key);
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
    ASSERT_GT(lines.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string &line = lines[lines.size() - keys.size() + i];
        EXPECT_EQ(line.substr(0, keys[i].size() + 2), keys[i] + ": ") << line;
    }
    // The canary is stated above the tables.
    EXPECT_EQ(lines.front().rfind("Canary (", 0), 0u) << lines.front();
    for (const char *row : {"256K ", "512K ", "4K ", "512K "})
        EXPECT_NE(result.standard_output.find(std::string("\n") + row), std::string::npos) << row;
}

TEST(CopylibTune, RefusesAnUnknownOption)
{
    for (const char *option : {"--fast", "--max-size=lots", "extra"}) {
        const ProgramResult result = run_program({COPYLIB_TUNE_PATH, option});
        EXPECT_EQ(result.exit_status, 2) << option;
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error,
                  "usage: copylib_tune [--quick | --thorough] [--json | --env] [--max-size=BYTES]\n");
    }
}

TEST(CopylibTune, EnvPrintsOnlyTheLineThatAppliesThePlan)
{
    std::vector<std::string> arguments = quick_run;
    arguments.push_back("--env");
    const ProgramResult result = run_program(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::vector<std::string> lines = output_lines(result.standard_output);
    // Nothing when nothing is recommended: eval then changes nothing.
    ASSERT_LE(lines.size(), 1u) << result.standard_output;
    if (lines.empty()) return;
    EXPECT_EQ(lines[0].rfind("export COPYLIB_", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find_first_of("'\"$;&|`"), std::string::npos) << "plain words only: " << lines[0];
}

} // namespace
