// copylib_info, run as a program: its lines carry exactly the facts the
// library gives in this process, in the documented format.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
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
    };
    const std::vector<std::string> lines = run_tool();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i].first + ": " + expected[i].second);
}

} // namespace
