// The tuned entries: one per variant, in two shapes (three over the AVX-512
// variants), named after them, found from either side, and the shape
// fast_copy's dispatcher binds under a plan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/testing/testing_reset.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/tuning/tuning_environment.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variant_names.h"
#include "copylib/variants/size_classes.h"
#include "copylib/variants/variants.h"

namespace {

TEST(TunedEntries, OnePerVariantInTheSelectionOrderNamedAfterIt)
{
    const auto variants = copy_variant_entries();
    const auto entries = tuned_entries();
    ASSERT_EQ(entries.size(), variants.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TunedEntry &entry = entries[i];
        SCOPED_TRACE(variants[i].name);
        EXPECT_EQ(entry.variant, variants[i].routine);
        const std::string stem = "copy_tuned_" + std::string(variants[i].name).substr(std::string("copy_").size());
        EXPECT_EQ(stem + "_short_path_first", entry.short_path_first_name);
        EXPECT_EQ(stem + "_routes_first", entry.routes_first_name);
        EXPECT_EQ(tuned_entry_for(entry.variant), &entry);
        const bool avx512 = entry.variant == copy_avx512f || entry.variant == copy_avx512bw;
        EXPECT_EQ(entry.variant_before_medium != nullptr, avx512);
        if (avx512) {
            EXPECT_EQ(stem + "_variant_before_medium", entry.variant_before_medium_name);
        }
        for (const TunedEntry::Shape &shape : entry.shapes()) {
            if (shape.routine == nullptr) continue;
            EXPECT_STREQ(copy_routine_name(shape.routine), shape.name);
            EXPECT_EQ(tuned_entry_of(shape.routine), &entry);
            EXPECT_EQ(copy_tuned_variant_under(shape.routine), entry.variant);
            EXPECT_NE(shape.routine, copy_tuned);
        }
        EXPECT_EQ(entry.short_path_end, avx512 ? size_class::pair_move_end : size_class::short_copy_end);
        // Distinct code per variant and shape.
        EXPECT_NE(entry.short_path_first, entry.routes_first);
        EXPECT_NE(entry.variant_before_medium, entry.short_path_first);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(entry.short_path_first, entries[j].short_path_first);
            EXPECT_NE(entry.routes_first, entries[j].routes_first);
        }
    }
}

TEST(TunedEntries, NoneForOtherRoutines)
{
    for (const CopyFunction routine : {copy_tuned, copy_string_move, copy_short, fast_copy_dispatch}) {
        EXPECT_EQ(tuned_entry_for(routine), nullptr) << copy_routine_name(routine);
        EXPECT_EQ(tuned_entry_of(routine), nullptr) << copy_routine_name(routine);
    }
    EXPECT_EQ(copy_tuned_variant_under(copy_sse2), nullptr);
    EXPECT_EQ(copy_tuned_variant_under(copy_string_move), nullptr);
}

class TunedEntryBinding : public testing::Test {
protected:
    void SetUp() override { reset_copylib_state(); }
    void TearDown() override
    {
        unsetenv(string_move_variable);
        reset_copylib_state();
    }
};

// The dispatcher's choice for each variant under a plan, and copy_tuned bound
// over the same variant, so that copy_tuned_variant() agrees with the entry.
TEST_F(TunedEntryBinding, APlanBindsTheEntryOfTheVariant)
{
    setenv(string_move_variable, "4K-", 1);
    for (const TunedEntry &entry : tuned_entries()) {
        EXPECT_EQ(tuned_fast_copy_target(entry.variant), entry.shape_for(4096, 4096)) << entry.short_path_first_name;
        EXPECT_EQ(copy_tuned_variant(), entry.variant) << entry.short_path_first_name;
    }
    EXPECT_EQ(copy_tuned_variant_under(copy_tuned), copy_tuned_variant());
}

// The short path first only where no route starts inside it: the AVX-512
// variants copy up to 128 bytes in their short path (the masked move or
// copy_short, then a pair of 64-byte moves), the others below 64. Over the
// AVX-512 variants the variant before the medium path where the plan leaves
// the counts from 129 to the variant.
TEST_F(TunedEntryBinding, APlanThatRoutesShortCountsBindsTheRoutesFirst)
{
    enum Shape { routes_first, short_path_first, variant_before_medium };
    struct {
        const char *string_move;
        const char *medium_copy;
        std::uint64_t lowest; // over the other variants
        Shape over_avx512;
    } const cases[] = {
        {"0-1", nullptr, 0, routes_first},
        {"63-", nullptr, 63, routes_first},
        {"64-", nullptr, 64, routes_first},
        {"128-", nullptr, 128, routes_first},
        {"129-", nullptr, 129, short_path_first},
        {"4K-", nullptr, 4096, variant_before_medium},
        {"4K-", "129-4K", 129, short_path_first},
        {nullptr, "129-", 129, short_path_first},
        {nullptr, "129-1K:32", 129, short_path_first}, // the 32-byte path goes through the table
        {nullptr, "100-1K", 100, short_path_first},    // their short path keeps a 64-byte range's counts to 128
        {nullptr, "100-1K:32", 100, routes_first},     // ... not a 32-byte one's
        {nullptr, "128-24K", 128, short_path_first},
        {"129-200", "200-4K", 129, short_path_first},
        {nullptr, "192-24K", 192, variant_before_medium},
        {"32K-", "192-24K", 192, variant_before_medium},
        {"192-24K", nullptr, 192, variant_before_medium},
    };
    for (const auto &row : cases) {
        reset_copylib_state();
        unsetenv(string_move_variable);
        unsetenv(medium_copy_variable);
        if (row.string_move) setenv(string_move_variable, row.string_move, 1);
        if (row.medium_copy) setenv(medium_copy_variable, row.medium_copy, 1);
        for (const TunedEntry &entry : tuned_entries()) {
            const bool avx512 = entry.variant == copy_avx512f || entry.variant == copy_avx512bw;
            const CopyFunction shapes[] = {entry.routes_first, entry.short_path_first, entry.variant_before_medium};
            CopyFunction expected = avx512 ? shapes[row.over_avx512]
                                           : (row.lowest < 64 ? entry.routes_first : entry.short_path_first);
            // A medium list alone gives the SSE variants no route: they stay bare.
            if (row.string_move == nullptr && medium_copy_for(entry.variant, nullptr) == nullptr)
                expected = entry.variant;
            EXPECT_EQ(tuned_fast_copy_target(entry.variant), expected)
                << (row.string_move ? row.string_move : "") << " " << (row.medium_copy ? row.medium_copy : "")
                << " over " << copy_routine_name(entry.variant);
        }
    }
    unsetenv(medium_copy_variable);
}

// A program's plan moves fast_copy between the shapes of its entry, never
// off it: the binding stays over the variant.
TEST_F(TunedEntryBinding, AProgramsPlanReshapesFastCopysEntry)
{
    setenv(string_move_variable, "129-", 1);
    unsigned char byte = 0;
    fast_copy(&byte, &byte, 0);
    const TunedEntry *entry = tuned_entry_of(get_fast_copy_target());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(get_fast_copy_target(), entry->short_path_first);
    TuningPlan plan;
    plan.string_move.size = 1;
    plan.string_move.ranges[0] = {16, 32};
    set_tuning_plan(plan);
    EXPECT_EQ(get_fast_copy_target(), entry->routes_first);
    plan.string_move.ranges[0] = {4096, unbounded_count};
    set_tuning_plan(plan);
    EXPECT_EQ(get_fast_copy_target(), entry->variant_before_medium != nullptr ? entry->variant_before_medium
                                                                             : entry->short_path_first);
    plan.medium_copy.size = 1;
    plan.medium_copy.ranges[0] = {129, 4096};
    set_tuning_plan(plan);
    EXPECT_EQ(get_fast_copy_target(), entry->short_path_first);
}

} // namespace
