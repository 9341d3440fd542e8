// copylib_info, run as a program: its lines carry exactly the facts the
// library gives in this process, in the documented format.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/processor/nontemporal_threshold_default.h"
#include "copylib/processor/nontemporal_threshold_environment.h"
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
    // Whoever runs the tests may have set the variable; its own tests follow.
    if (environment_threshold().present && environment_threshold().text.verdict != ThresholdTextVerdict::accepted)
        lines.pop_back();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i].first + ": " + expected[i].second);
}

// The tool run with COPYLIB_NONTEMPORAL_THRESHOLD set for it alone.
class InfoToolWithVariable : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (saved_) setenv(nontemporal_threshold_variable, saved_->c_str(), 1);
        else unsetenv(nontemporal_threshold_variable);
    }
    std::vector<std::string> run_with(const char *value)
    {
        if (const char *present = std::getenv(nontemporal_threshold_variable)) saved_ = present;
        setenv(nontemporal_threshold_variable, value, 1);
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

private:
    std::optional<std::string> saved_;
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
        // The rejection is the last line; the facts before it are unchanged.
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().starts_with("nontemporal_threshold_rejected: ")) << value;
    }
}

} // namespace
