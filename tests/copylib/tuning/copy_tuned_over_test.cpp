// copy_tuned_over: one entry per variant, named after it, found from either
// side, and the binding fast_copy's dispatcher picks under a plan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "copylib/fast_copy_target.h"
#include "copylib/testing/testing_reset.h"
#include "copylib/tuning/copy_tuned.h"
#include "copylib/tuning/copy_tuned_over.h"
#include "copylib/tuning/tuning_environment.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"

namespace {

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
        // Distinct code per variant, none of them copy_tuned itself.
        EXPECT_NE(entry.routine, copy_tuned);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(entry.routine, entries[j].routine);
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

} // namespace
