// copy_tuned, and its entry with the variant fixed (fast_copy's binding), over
// every variant this processor runs, under plans whose range
// bounds sit at interesting counts: exact at every count around each bound
// and around the non-temporal threshold, at every alignment pair for small
// counts, and never touching a byte next to its blocks (guard pages).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "copylib/testing/testing_reset.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variant_names.h"
#include "tests/copylib/tuning/plan_text.h"
#include "tests/copylib/variants/copy_sweeps.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/support/copy_arena.h"

namespace {

struct PlanCase {
    const char *name;
    const char *string_move;
    const char *medium_copy;
};

void PrintTo(const PlanCase &plan, std::ostream *out) { *out << plan.name; }

// The routine under test for the variant: the generic copy_tuned, which
// loads its variant, or a shape of the entry that jumps to it directly.
struct EntryUnderTest {
    const char *name;
    CopyFunction (*routine)(CopyFunction variant);
};

void PrintTo(const EntryUnderTest &entry, std::ostream *out) { *out << entry.name; }

const EntryUnderTest entries_under_test[] = {
    {"CopyTuned", [](CopyFunction) -> CopyFunction { return copy_tuned; }},
    {"ShortPathFirst",
     [](CopyFunction variant) -> CopyFunction {
         const TunedEntry *entry = tuned_entry_for(variant);
         return entry != nullptr ? entry->short_path_first : nullptr;
     }},
    {"RoutesFirst",
     [](CopyFunction variant) -> CopyFunction {
         const TunedEntry *entry = tuned_entry_for(variant);
         return entry != nullptr ? entry->routes_first : nullptr;
     }},
    // The AVX-512 variants only (nullptr, skipped, for the others).
    {"VariantBeforeMedium",
     [](CopyFunction variant) -> CopyFunction {
         const TunedEntry *entry = tuned_entry_for(variant);
         return entry != nullptr ? entry->variant_before_medium : nullptr;
     }},
};

const PlanCase schedule_cases[] = {
    // Bounds among the variants' own size classes (64, 128, 256...), every
    // count of 0 to 320 on some route.
    {"SmallBounds", "0-1,2-63,129-300,301-", "1-2,63-129,300-301"},
    // Overlapping lists: the medium path wins inside 100-200.
    {"Overlapping", "50-150,190-", "100-200"},
    {"Typical", "32K-64K,1M-", "129-2K"},
    {"StringMoveEverywhere", "0-", nullptr},
    {"MediumEverywhere", nullptr, "0-"},
    // Both medium widths side by side, and a bound inside each class from
    // 64 to 512 bytes (the 64-byte path is left out over copy_avx).
    {"MediumWidths", "3K-4M", "65-100:32,100-129,129-512:32,512-3K:64"},
    // The variant's own bulk path up to a medium range well past the short
    // path and past the 4096-byte threshold below: what the AVX-512
    // variants' variant-before-medium entries copy inline.
    {"GapBeforeMedium", "1M-", "8K-64K"},
};

// The variants copy_tuned can wrap, not the routes it adds.
std::vector<CopyVariant> wrappable_variants()
{
    std::vector<CopyVariant> rows;
    for (const CopyVariantEntry &entry : copy_variant_entries()) {
        for (const CopyVariant &row : copy_variants) {
            if (row.copy == entry.routine) rows.push_back(row);
        }
    }
    return rows;
}

using TunedCopyCase = std::tuple<CopyVariant, PlanCase, EntryUnderTest>;

class TunedCopyTest : public testing::TestWithParam<TunedCopyCase> {
protected:
    void SetUp() override
    {
        const CopyVariant &variant = std::get<0>(GetParam());
        if (!variant.supported()) GTEST_SKIP() << variant.name << " needs extensions this processor lacks";
        reset_copylib_state();
        const PlanCase &plan = std::get<1>(GetParam());
        plan_ = plan_from_text(plan.string_move, plan.medium_copy);
        bind_copy_tuned(variant.copy, plan_);
        tuned_ = std::get<2>(GetParam()).routine(variant.copy);
        const std::string shape = std::get<2>(GetParam()).name;
        const bool avx512_only = shape == "VariantBeforeMedium";
        if (tuned_ == nullptr && avx512_only) GTEST_SKIP() << variant.name << " has no such shape";
        ASSERT_NE(tuned_, nullptr) << variant.name << " has no entry of copy_tuned";
    }
    void TearDown() override { reset_copylib_state(); }

    // Every finite bound of the plan, with two counts on either side.
    std::vector<std::size_t> counts_around_bounds(std::size_t largest) const
    {
        std::vector<std::size_t> counts;
        for (const CountRanges *ranges : {&plan_.string_move, &plan_.medium_copy}) {
            for (std::size_t i = 0; i < ranges->size; ++i) {
                for (const std::uint64_t bound : {ranges->ranges[i].from, ranges->ranges[i].to}) {
                    if (bound == unbounded_count) continue;
                    for (std::uint64_t count = bound < 2 ? 0 : bound - 2; count <= bound + 2; ++count) {
                        if (count <= largest) counts.push_back(count);
                    }
                }
            }
        }
        std::sort(counts.begin(), counts.end());
        counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
        return counts;
    }

    TuningPlan plan_;
    CopyFunction tuned_ = nullptr;
};

TEST_P(TunedCopyTest, SmallCountsAtEveryAlignmentPairAndAroundEachBound)
{
    constexpr std::size_t small = 4096;
    CopyArena arena(2 * CopyArena::margin + 64 + small);
    std::vector<std::size_t> counts;
    for (std::size_t count = 0; count <= 320; ++count) counts.push_back(count);
    sweep(arena, tuned_, {default_threshold}, two_sources_per_destination_offset(), counts);
    ASSERT_FALSE(HasFatalFailure());
    sweep(arena, tuned_, {default_threshold, {"128", 128}}, every_alignment_pair(), counts_around_bounds(small));
}

TEST_P(TunedCopyTest, LargeCountsAroundEachBoundAndTheThreshold)
{
    constexpr std::size_t largest = (1 << 20) + 2;
    CopyArena arena(2 * CopyArena::margin + 64 + largest);
    const std::vector<AlignmentPair> pairs = {{0, 0}, {1, 0}, {0, 1}, {63, 62}, {17, 17}, {32, 0}};
    std::vector<std::size_t> counts = counts_around_bounds(largest);
    std::erase_if(counts, [](std::size_t count) { return count <= 4096; });
    sweep(arena, tuned_, {default_threshold}, pairs, counts);
    ASSERT_FALSE(HasFatalFailure());
    // A threshold of 4096: the variants' loops switch to non-temporal stores
    // within these counts, on whichever route they fall.
    std::vector<std::size_t> around_threshold;
    for (std::size_t count = 4096 - 8; count <= 4096 + 200; ++count) around_threshold.push_back(count);
    sweep(arena, tuned_, {{"4096", 4096}}, two_sources_per_destination_offset(), around_threshold);
}

TEST_P(TunedCopyTest, BlocksNextToGuardPages)
{
    CopyArena arena(guard_region_size);
    std::vector<std::size_t> counts = counts_around_bounds(guard_region_size);
    for (const std::size_t count : {0, 1, 63, 64, 65, 128, 129, 512, 4097, 12345}) counts.push_back(count);
    counts.push_back(guard_region_size);
    for (const std::uint64_t threshold : {std::uint64_t{0}, std::uint64_t{64}}) {
        const ScopedThreshold in_force(threshold);
        SCOPED_TRACE(testing::Message() << "threshold " << in_force.in_force());
        sweep_next_to_guard_pages(arena, tuned_, counts);
        if (HasFatalFailure()) return;
    }
}

std::string case_name(const testing::TestParamInfo<TunedCopyCase> &info)
{
    return std::string(std::get<2>(info.param).name) + "_" + std::get<0>(info.param).name + "_" +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(VariantsAndPlans, TunedCopyTest,
                         testing::Combine(testing::ValuesIn(wrappable_variants()), testing::ValuesIn(schedule_cases),
                                          testing::ValuesIn(entries_under_test)),
                         case_name);

} // namespace
