// The tuning plan: read from COPYLIB_STRING_MOVE and COPYLIB_MEDIUM_COPY once,
// refused as a whole per variable with its reason kept, set by a program
// without moving fast_copy's binding, and the route copy_tuned gives each count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/testing/testing_reset.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/tuning/tuning_environment.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"
#include "tests/copylib/tuning/plan_text.h"
#include "tests/support/copy_arena.h"

namespace {

// Fresh library state and neither variable set; each test sets its own.
class TuningEnvironmentTest : public testing::Test {
protected:
    // The variables go before the reset, so whatever the library reads after it finds neither one.
    // The plan is read lazily, which is why a test can still call set_variables after SetUp and
    // have its values count.
    void SetUp() override
    {
        unset_variables();
        reset_copylib_state();
    }
    // The environment belongs to the whole process: a variable left set here would reach the tests
    // that run next in the same binary.
    void TearDown() override
    {
        unset_variables();
        reset_copylib_state();
    }
    static void unset_variables()
    {
        unsetenv(string_move_variable);
        unsetenv(medium_copy_variable);
    }
    // nullptr leaves a variable as it is, which is unset after SetUp. "" does set it, to an empty
    // text, which counts as present and is refused with the verdict empty.
    static void set_variables(const char *string_move, const char *medium_copy)
    {
        if (string_move) setenv(string_move_variable, string_move, 1);
        if (medium_copy) setenv(medium_copy_variable, medium_copy, 1);
    }
    // What fast_copy binds under a plan: copy_tuned with the variant fixed,
    // in either shape.
    static bool is_tuned_binding(CopyFunction binding)
    {
        // tuned_entry_of gives nullptr for a bare variant and for the generic copy_tuned, so
        // neither counts as a tuned binding. An entry over some variant other than the selected
        // one does not count either.
        const TunedEntry *entry = tuned_entry_of(binding);
        return entry != nullptr && entry->variant == select_copy_variant();
    }
    // Binds fast_copy with a first call of count 0, which touches nothing.
    static CopyFunction bind_fast_copy()
    {
        unsigned char byte = 0;
        fast_copy(&byte, &byte, 0);
        // Until the call above, the target is still fast_copy_dispatch; after it, the target is
        // the routine the dispatcher chose from the plan then in force.
        return get_fast_copy_target();
    }
};

TEST_F(TuningEnvironmentTest, NeitherVariableSetBindsTheBareVariant)
{
    EXPECT_TRUE(tuning_plan_is_empty(tuning_plan_in_force()));
    EXPECT_EQ(bind_fast_copy(), select_copy_variant());
    // An empty plan alone would not tell an unset variable from a refused one; present does.
    EXPECT_FALSE(environment_ranges(TuningVariable::string_move).present);
    EXPECT_FALSE(environment_ranges(TuningVariable::medium_copy).present);
}

// The routine each count goes to under a plan, "variant" and "medium" standing
// for this processor's.
enum class Route { variant, medium, medium_32, medium_64, string_move };

struct RouteCheck {
    std::uint64_t count;
    Route route;
};

// Both texts have to be ones the parser accepts, since plan_from_text fails the test on a refused
// one. Refused texts have their own table, refusal_cases.
struct RoutingCase {
    const char *name;
    const char *string_move;
    const char *medium_copy;
    std::vector<RouteCheck> checks;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// instead of the struct's bytes.
void PrintTo(const RoutingCase &row, std::ostream *out) { *out << row.name; }

// The checks sit on either side of the bounds, because a range includes its start and not its end:
// 32K-1M takes 32768 and 1048575, while 1048576 is back with the variant. Every row has a string
// move list, so a route remains even on a processor whose variant has no medium path; a row with a
// medium list alone would fail the first test below there.
const RoutingCase routing_cases[] = {
    {"Typical",
     "32K-1M,16M-",
     "129-2K",
     {{0, Route::variant},
      {128, Route::variant},
      {129, Route::medium},
      {2047, Route::medium},
      {2048, Route::variant},
      {32767, Route::variant},
      {32768, Route::string_move},
      {1048575, Route::string_move},
      {1048576, Route::variant},
      {16777215, Route::variant},
      {16777216, Route::string_move},
      {~std::uint64_t{0} - 1, Route::string_move}}},
    // Where the lists overlap the medium path wins, then the string move.
    {"MediumBeforeStringMove",
     "50-150,190-",
     "100-200",
     {{49, Route::variant},
      {50, Route::string_move},
      {99, Route::string_move},
      {100, Route::medium},
      {149, Route::medium},
      {199, Route::medium},
      {200, Route::string_move}}},
    {"FromZero", "0-1", "1-64", {{0, Route::string_move}, {1, Route::medium}, {63, Route::medium}, {64, Route::variant}}},
    // Each medium range at the width it names, the variant's own without one.
    {"MediumWidths",
     "3K-",
     "129-512:32,512-1K,1K-3K:64",
     {{128, Route::variant},
      {129, Route::medium_32},
      {511, Route::medium_32},
      {512, Route::medium},
      {1023, Route::medium},
      {1024, Route::medium_64},
      {3071, Route::medium_64},
      {3072, Route::string_move}}},
    // Several bounds inside one power of two: 129 to 255 holds four routes.
    {"CrowdedClass",
     "150-160,200-",
     "140-150:32,160-170",
     {{139, Route::variant},
      {140, Route::medium_32},
      {149, Route::medium_32},
      {150, Route::string_move},
      {159, Route::string_move},
      {160, Route::medium},
      {169, Route::medium},
      {170, Route::variant},
      {199, Route::variant},
      {200, Route::string_move},
      {256, Route::string_move}}},
};

// The fixture supplies the clean environment, and WithParamInterface adds the row to it without a
// second testing::Test base.
class TuningRoutingTest : public TuningEnvironmentTest, public testing::WithParamInterface<RoutingCase> {
protected:
    CopyFunction expected(Route route, std::uint64_t count) const
    {
        // From 65 to 128 the AVX-512 variants' short path copies as their
        // 64-byte medium path does: a medium range's counts there stay with it.
        const bool medium_64 = route == Route::medium || route == Route::medium_64;
        // The inner call asks which 64-byte path this processor's variant has. Its count of 0 lies
        // outside 65 to 128, so the recursion ends after one step. With the range 100-200 over an
        // AVX-512 variant, count 100 is expected at the variant and 149 at copy_medium_avx512;
        // over copy_avx the inner call gives nullptr, and both go to the medium path.
        if (medium_64 && count >= 65 && count <= 128 && expected(Route::medium_64, 0) == copy_medium_avx512)
            return select_copy_variant();
        // The medium cases give nullptr where the variant lacks that path. check_routes skips
        // those checks before it asks, so a null routine is not compared.
        switch (route) {
        case Route::variant: return select_copy_variant();
        case Route::medium: return medium_copy_for(select_copy_variant(), nullptr);
        case Route::medium_32: return medium_copy_of_width(select_copy_variant(), 32, nullptr);
        case Route::medium_64: return medium_copy_of_width(select_copy_variant(), 64, nullptr);
        case Route::string_move: return copy_string_move;
        }
        return nullptr;
    }
    // Expects the plan to be in force already, from the environment or from the program; it only
    // asks copy_tuned_route where each count goes and copies nothing.
    void check_routes() const
    {
        const CountRanges medium = ranges_from_text(GetParam().medium_copy, RangeWidths::accepted);
        // One width the variant cannot run refuses the whole list. Over copy_avx the row
        // MediumWidths names :64, so its :32 checks are skipped too, and only the variant and
        // string move checks remain.
        const bool has_medium = medium_copy_refusal(select_copy_variant(), medium) == nullptr;
        for (const RouteCheck &check : GetParam().checks) {
            // Without the medium paths the list names, those counts go to
            // whatever comes next.
            const bool medium_route =
                check.route == Route::medium || check.route == Route::medium_32 || check.route == Route::medium_64;
            if (medium_route && !has_medium) continue;
            // Comparing names rather than pointers makes a failure show which routine was reached
            // instead of two addresses.
            EXPECT_STREQ(copy_routine_name(copy_tuned_route(check.count)),
                         copy_routine_name(expected(check.route, check.count)))
                << "count " << check.count;
        }
    }
};

TEST_P(TuningRoutingTest, TheEnvironmentsPlanBindsCopyTunedAndRoutesEachCount)
{
    // Has to come before bind_fast_copy: the first fast_copy call reads the environment, and later
    // changes to it are ignored.
    set_variables(GetParam().string_move, GetParam().medium_copy);
    EXPECT_TRUE(is_tuned_binding(bind_fast_copy()));
    EXPECT_EQ(copy_tuned_variant(), select_copy_variant());
    EXPECT_EQ(tuning_plan_source(), TuningPlanSource::environment);
    check_routes();
}

TEST_P(TuningRoutingTest, AProgramsPlanRoutesTheSameWithoutMovingFastCopy)
{
    // Binding comes first, while no plan exists, so fast_copy settles on the bare variant. The
    // program's plan then changes the routes of copy_tuned only, and the target checked after it
    // must be the same as here.
    EXPECT_EQ(bind_fast_copy(), select_copy_variant());
    set_tuning_plan(plan_from_text(GetParam().string_move, GetParam().medium_copy));
    EXPECT_EQ(tuning_plan_source(), TuningPlanSource::program);
    EXPECT_EQ(get_fast_copy_target(), select_copy_variant());
    check_routes();
}

// The row's name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plans, TuningRoutingTest, testing::ValuesIn(routing_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusalCase {
    const char *name;
    const char *string_move; // nullptr: unset
    const char *medium_copy;
    // The verdict of an unset variable is not compared with anything; the rows write accepted
    // there.
    CountRangesVerdict string_move_verdict;
    CountRangesVerdict medium_copy_verdict;
};

void PrintTo(const RefusalCase &row, std::ostream *out) { *out << row.name; }

constexpr auto accepted = CountRangesVerdict::accepted;

// A refused variable is applied not at all, and the other one on its own.
const RefusalCase refusal_cases[] = {
    {"BothRefused", "1K-4K,2K-8K", "", CountRangesVerdict::overlapping, CountRangesVerdict::empty},
    {"StringMoveRefused", "32K-1M,", nullptr, CountRangesVerdict::empty_item, accepted},
    {"MediumRefused", nullptr, "2K-129", accepted, CountRangesVerdict::reversed},
    {"BadNumber", "32K-1Q", nullptr, CountRangesVerdict::bad_to, accepted},
    {"StringMoveRefusedMediumKept", "8K-4K", "129-2K", CountRangesVerdict::reversed, accepted},
    {"MediumRefusedStringMoveKept", "32K-", "129-2K,16-", accepted, CountRangesVerdict::unsorted},
    {"MediumWidthUnknown", nullptr, "129-512:32,512-2K:16", accepted, CountRangesVerdict::bad_width},
    {"StringMoveTakesNoWidth", "4K-:32", "129-2K:64", CountRangesVerdict::bad_to, accepted},
};

class TuningRefusalTest : public TuningEnvironmentTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(TuningRefusalTest, AppliesNothingOfARefusedVariableAndKeepsItsReason)
{
    const RefusalCase &row = GetParam();
    set_variables(row.string_move, row.medium_copy);
    const TuningPlan plan = tuning_plan_in_force();
    const EnvironmentRanges string_move = environment_ranges(TuningVariable::string_move);
    const EnvironmentRanges medium_copy = environment_ranges(TuningVariable::medium_copy);
    EXPECT_EQ(string_move.present, row.string_move != nullptr);
    EXPECT_EQ(medium_copy.present, row.medium_copy != nullptr);
    if (string_move.present) {
        // Checked only when the variable is present, since an unset one has no text to judge.
        EXPECT_EQ(string_move.text.verdict, row.string_move_verdict);
    }
    if (medium_copy.present) {
        EXPECT_EQ(medium_copy.text.verdict, row.medium_copy_verdict);
    }
    const bool string_move_applies = row.string_move != nullptr && row.string_move_verdict == accepted;
    const bool medium_copy_applies = row.medium_copy != nullptr && row.medium_copy_verdict == accepted;
    EXPECT_EQ(plan.string_move.size != 0, string_move_applies);
    // An accepted medium list stays in the plan whichever variant is selected. Whether that
    // variant can use it matters only for the binding, below.
    EXPECT_EQ(plan.medium_copy.size != 0, medium_copy_applies);
    const bool any_route = string_move_applies || (medium_copy_applies && medium_copy_for(select_copy_variant(), nullptr));
    const CopyFunction binding = bind_fast_copy();
    EXPECT_EQ(is_tuned_binding(binding), any_route);
    if (!any_route) {
        // Not being a tuned binding would also hold for fast_copy_dispatch or copy_tuned, so the
        // exact routine is checked as well.
        EXPECT_EQ(binding, select_copy_variant());
    }
}

INSTANTIATE_TEST_SUITE_P(Variables, TuningRefusalTest, testing::ValuesIn(refusal_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TuningEnvironmentTest, IsReadOnce)
{
    set_variables("4K-", nullptr);
    // This first call fixes the plan at 4K-. The values set after it differ in both variables, so
    // a second reading would show in either list.
    ASSERT_TRUE(is_tuned_binding(bind_fast_copy()));
    setenv(string_move_variable, "1M-", 1);
    setenv(medium_copy_variable, "0-", 1);
    const TuningPlan plan = tuning_plan_in_force();
    // An assertion that ends the test, so the first range is looked at only if there is one.
    ASSERT_EQ(plan.string_move.size, 1u);
    EXPECT_EQ(plan.string_move.ranges[0].from, 4096u);
    EXPECT_EQ(plan.medium_copy.size, 0u);
    EXPECT_EQ(copy_tuned_route(4096), copy_string_move);
}

TEST_F(TuningEnvironmentTest, CopyTunedCalledFirstBindsItselfAndCopies)
{
    // A string move list needs no medium path, so the expected route is the same on every
    // processor.
    set_variables("100-", nullptr);
    CopyArena arena(4096);
    // No fast_copy call comes before this one, so copy_tuned has to find its plan and variant
    // within the copy itself, and still copy exactly.
    EXPECT_TRUE(arena.copy_and_check(copy_tuned, 3, 5, 1000));
    EXPECT_EQ(copy_tuned_variant(), select_copy_variant());
    EXPECT_EQ(copy_tuned_route(100), copy_string_move);
    // copy_tuned bound itself; fast_copy is still to be bound.
    EXPECT_EQ(get_fast_copy_target(), fast_copy_dispatch);
}

// Only the medium list set, over a variant without a medium path: no route
// remains, so fast_copy binds the variant itself.
TEST_F(TuningEnvironmentTest, MediumRangesAloneLeaveAVariantWithoutMediumPathBare)
{
    set_variables(nullptr, "129-2K");
    // The variants are passed by name instead of taken from select_copy_variant, so the result
    // does not hang on this processor. The call only returns a routine; nothing is copied.
    for (const CopyFunction variant : {copy_sse2, copy_ssse3, copy_sse2_unaligned}) {
        EXPECT_EQ(tuned_fast_copy_target(variant), variant) << copy_routine_name(variant);
    }
}

struct MediumPairing {
    CopyFunction variant;
    CopyFunction medium; // nullptr: none
};

// No fixture is needed: the pairing is asked for a variant given by hand, with no variable or plan
// set. copy_string_move is in the list as a routine that is not a variant, and it gets no medium
// path either.
TEST(MediumCopyFor, PairsEachVariantWithTheMediumPathOfItsInstructionSet)
{
    const MediumPairing pairings[] = {
        {copy_sse2, nullptr},           {copy_ssse3, nullptr},         {copy_sse2_unaligned, nullptr},
        {copy_avx, copy_medium_avx},    {copy_avx512f, copy_medium_avx512}, {copy_avx512bw, copy_medium_avx512},
        {copy_string_move, nullptr},
    };
    for (const MediumPairing &pairing : pairings) {
        // Cleared for each pairing, so a reason left by an earlier one cannot pass for this one's.
        const char *why_not = nullptr;
        EXPECT_EQ(medium_copy_for(pairing.variant, &why_not), pairing.medium) << copy_routine_name(pairing.variant);
        if (pairing.medium == nullptr) {
            // Ends the test on a null reason, from which the std::string below could not be built.
            ASSERT_NE(why_not, nullptr);
            EXPECT_NE(std::string(why_not), "");
        }
    }
    const char *why_not = nullptr;
    medium_copy_for(copy_sse2_unaligned, &why_not);
    EXPECT_NE(std::string(why_not).find("needs AVX"), std::string::npos) << why_not;
}

struct WidthCase {
    CopyFunction variant;
    // 0 stands for a range that names no width and takes the variant's own: copy_medium_avx over
    // copy_avx, copy_medium_avx512 over copy_avx512bw.
    std::uint32_t width;
    CopyFunction medium; // nullptr: refused
};

// The 32-byte path wherever a medium path runs, the 64-byte one only over
// the AVX-512 variants; a list naming a width its variant cannot run is
// refused as a whole, with a reason.
TEST(MediumCopyFor, PairsEachWidthWithAVariantThatRunsIt)
{
    const WidthCase cases[] = {
        {copy_avx, 0, copy_medium_avx},          {copy_avx, 32, copy_medium_avx},
        {copy_avx, 64, nullptr},                 {copy_avx512f, 32, copy_medium_avx},
        {copy_avx512f, 64, copy_medium_avx512},  {copy_avx512bw, 0, copy_medium_avx512},
        {copy_avx512bw, 32, copy_medium_avx},    {copy_avx512bw, 64, copy_medium_avx512},
        {copy_sse2_unaligned, 32, nullptr},      {copy_ssse3, 64, nullptr},
    };
    for (const WidthCase &row : cases) {
        SCOPED_TRACE(std::string(copy_routine_name(row.variant)) + " :" + std::to_string(row.width));
        const char *why_not = nullptr;
        EXPECT_EQ(medium_copy_of_width(row.variant, row.width, &why_not), row.medium);
        CountRanges ranges;
        ranges.size = 2;
        // This range names no width, and the next takes the row's. Over copy_avx with 64 the first
        // alone could run, yet the list must be refused for the second.
        ranges.ranges[0] = {129, 512};
        ranges.ranges[1] = {512, 2048, row.width};
        const char *refusal = medium_copy_refusal(row.variant, ranges);
        if (row.medium != nullptr) {
            EXPECT_EQ(refusal, nullptr);
        } else {
            // EXPECT_STREQ treats two null pointers as equal, so without this check a missing
            // reason on both sides would pass.
            ASSERT_NE(why_not, nullptr);
            EXPECT_STREQ(refusal, why_not);
        }
    }
    const char *why_not = nullptr;
    medium_copy_of_width(copy_avx, 64, &why_not);
    // The reason has to show the width as it is written in the variable, so that a user can find
    // the item it refers to.
    EXPECT_NE(std::string(why_not).find(":64"), std::string::npos) << why_not;
}

} // namespace
