// copy_tuned_over: one entry per variant, named after it, found from either
// side, and the binding fast_copy's dispatcher picks under a plan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/testing/testing_reset.h"
#include "copylib/tuning/copy_tuned.h"
#include "copylib/tuning/copy_tuned_over.h"
#include "copylib/tuning/tuning_environment.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"

namespace {

// The shape a plan whose routes all start past the variant's short path and
// begin there with a 64-byte medium range binds: the AVX-512 variants'
// medium-first one.
CopyFunction shape_for_medium_from_129(const CopyTunedOverEntry &entry)
{
    return entry.medium_first != nullptr ? entry.medium_first : entry.routine;
}

TEST(CopyTunedOverEntries, OnePerVariantInTheSelectionOrderNamedAfterIt)
{
    const auto variants = copy_variant_entries();
    const auto entries = copy_tuned_over_entries();
    ASSERT_EQ(entries.size(), variants.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CopyTunedOverEntry &entry = entries[i];
        SCOPED_TRACE(variants[i].name);
        EXPECT_EQ(entry.variant, variants[i].routine);
        EXPECT_EQ("copy_tuned_" + std::string(variants[i].name).substr(std::string("copy_").size()), entry.name);
        EXPECT_STREQ(copy_routine_name(entry.routine), entry.name);
        EXPECT_EQ(copy_tuned_over_entry_for(entry.variant), &entry);
        EXPECT_EQ(copy_tuned_over_entry_of(entry.routine), &entry);
        EXPECT_EQ(copy_tuned_variant_under(entry.routine), entry.variant);
        // The other shape: its own name, found the same way.
        EXPECT_EQ(std::string(entry.name) + "_routes_first", entry.routes_first_name);
        EXPECT_STREQ(copy_routine_name(entry.routes_first), entry.routes_first_name);
        EXPECT_EQ(copy_tuned_over_entry_of(entry.routes_first), &entry);
        EXPECT_EQ(copy_tuned_variant_under(entry.routes_first), entry.variant);
        // The medium shapes: the AVX-512 variants only.
        const bool avx512 = entry.variant == copy_avx512f || entry.variant == copy_avx512bw;
        EXPECT_EQ(entry.medium_first != nullptr, avx512);
        EXPECT_EQ(entry.medium_after_gap != nullptr, avx512);
        for (const auto &[suffix, shape, shape_name] :
             {std::tuple{"_medium_first", entry.medium_first, entry.medium_first_name},
              std::tuple{"_medium_after_gap", entry.medium_after_gap, entry.medium_after_gap_name}}) {
            if (shape == nullptr) continue;
            EXPECT_EQ(std::string(entry.name) + suffix, shape_name);
            EXPECT_STREQ(copy_routine_name(shape), shape_name);
            EXPECT_EQ(copy_tuned_over_entry_of(shape), &entry);
            EXPECT_EQ(copy_tuned_variant_under(shape), entry.variant);
            EXPECT_NE(shape, entry.routine);
        }
        EXPECT_TRUE(avx512 == false || entry.medium_first != entry.medium_after_gap);
        // Distinct code per variant and shape, none of them copy_tuned itself.
        EXPECT_NE(entry.routine, copy_tuned);
        EXPECT_NE(entry.routes_first, copy_tuned);
        EXPECT_NE(entry.routine, entry.routes_first);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(entry.routine, entries[j].routine);
            EXPECT_NE(entry.routes_first, entries[j].routes_first);
        }
    }
}

TEST(CopyTunedOverEntries, NoneForOtherRoutines)
{
    for (const CopyFunction routine : {copy_tuned, copy_string_move, copy_short, fast_copy_dispatch}) {
        EXPECT_EQ(copy_tuned_over_entry_for(routine), nullptr) << copy_routine_name(routine);
        EXPECT_EQ(copy_tuned_over_entry_of(routine), nullptr) << copy_routine_name(routine);
    }
    EXPECT_EQ(copy_tuned_variant_under(copy_sse2), nullptr);
    EXPECT_EQ(copy_tuned_variant_under(copy_string_move), nullptr);
}

class CopyTunedOverBinding : public testing::Test {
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
TEST_F(CopyTunedOverBinding, APlanBindsTheEntryOfTheVariant)
{
    setenv(string_move_variable, "4K-", 1);
    for (const CopyTunedOverEntry &entry : copy_tuned_over_entries()) {
        EXPECT_EQ(tuned_fast_copy_target(entry.variant), entry.routine) << entry.name;
        EXPECT_EQ(copy_tuned_variant(), entry.variant) << entry.name;
    }
    EXPECT_EQ(copy_tuned_variant_under(copy_tuned), copy_tuned_variant());
}

// The short path first only where no route starts inside it: the AVX-512
// variants copy up to 128 bytes in their short path (the masked move or
// copy_short, then a pair of 64-byte moves), the others below 64. Over the
// AVX-512 variants the medium-first shape where the plan's routes from 129
// begin with the 64-byte medium path, and the medium-after-gap shape where
// that path's range follows counts the plan leaves to the variant.
TEST_F(CopyTunedOverBinding, APlanThatRoutesShortCountsBindsTheRoutesFirst)
{
    enum Shape { routes_first, short_first, medium_first, medium_after_gap };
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
        {"129-", nullptr, 129, short_first},
        {"4K-", nullptr, 4096, short_first},
        {"4K-", "129-4K", 129, medium_first},
        {nullptr, "129-", 129, medium_first},
        {nullptr, "129-1K:32", 129, short_first},   // the 32-byte path goes through the table
        {nullptr, "100-1K", 100, medium_first},     // their short path keeps a 64-byte range's counts to 128
        {nullptr, "100-1K:32", 100, routes_first},  // ... not a 32-byte one's
        {nullptr, "128-24K", 128, medium_first},
        {"129-200", "200-4K", 129, short_first},
        {nullptr, "192-24K", 192, medium_after_gap}, // the variant's bulk path out of line below 192
        {"32K-", "192-24K", 192, medium_after_gap},
        {"192-24K", nullptr, 192, short_first},      // no medium range: the bulk path inline
        {"24K-", "129-4K", 129, medium_first},
    };
    for (const auto &row : cases) {
        reset_copylib_state();
        unsetenv(string_move_variable);
        unsetenv(medium_copy_variable);
        if (row.string_move) setenv(string_move_variable, row.string_move, 1);
        if (row.medium_copy) setenv(medium_copy_variable, row.medium_copy, 1);
        for (const CopyTunedOverEntry &entry : copy_tuned_over_entries()) {
            const bool avx512 = entry.variant == copy_avx512f || entry.variant == copy_avx512bw;
            const CopyFunction shapes[] = {entry.routes_first, entry.routine, entry.medium_first,
                                           entry.medium_after_gap};
            CopyFunction expected = avx512 ? shapes[row.over_avx512]
                                           : (row.lowest >= 64 ? entry.routine : entry.routes_first);
            // A medium list alone gives the SSE variants no route: they stay bare.
            if (row.string_move == nullptr && medium_copy_for(entry.variant, nullptr) == nullptr)
                expected = entry.variant;
            EXPECT_EQ(tuned_fast_copy_target(entry.variant), expected)
                << (row.string_move ? row.string_move : "") << " " << (row.medium_copy ? row.medium_copy : "")
                << " over " << entry.name;
        }
    }
    unsetenv(medium_copy_variable);
}

// A program's plan moves fast_copy between the shapes of its entry, never
// off it: the binding stays over the variant.
TEST_F(CopyTunedOverBinding, AProgramsPlanReshapesFastCopysEntry)
{
    setenv(string_move_variable, "4K-", 1);
    unsigned char byte = 0;
    fast_copy(&byte, &byte, 0);
    const CopyTunedOverEntry *entry = copy_tuned_over_entry_of(get_fast_copy_target());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(get_fast_copy_target(), entry->routine);
    TuningPlan plan;
    plan.string_move.size = 1;
    plan.string_move.ranges[0] = {16, 32};
    set_tuning_plan(plan);
    EXPECT_EQ(get_fast_copy_target(), entry->routes_first);
    plan.string_move.ranges[0] = {4096, unbounded_count};
    set_tuning_plan(plan);
    EXPECT_EQ(get_fast_copy_target(), entry->routine);
    plan.medium_copy.size = 1;
    plan.medium_copy.ranges[0] = {129, 4096};
    set_tuning_plan(plan);
    EXPECT_EQ(get_fast_copy_target(), shape_for_medium_from_129(*entry));
}

} // namespace
