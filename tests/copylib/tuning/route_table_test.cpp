// The route table of an AVX-512 variant: what its entries copy inline past
// the short path. Every route's copy is exact, so a
// wrong bound here shows in no differential test: only in which routine a
// count reaches.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "copylib/tuning/route_table.h"
#include "copylib/tuning/count_ranges.h"
#include "copylib/variants/size_classes.h"
#include "copylib/variants/variants.h"
#include "tests/copylib/tuning/plan_text.h"

namespace {

constexpr std::uint64_t none = unbounded_count;

TEST(RouteTable, TheVariantsRunFrom129ThenTheMediumRunAfterIt)
{
    struct {
        const char *string_move;
        const char *medium_copy;
        std::uint64_t lowest_start;
        std::uint64_t variant_end;
        std::uint64_t medium_end;
    } const cases[] = {
        {nullptr, nullptr, none, none, none},            // no route: the variant's bulk path for every count
        {nullptr, "129-4K", 129, 129, 4096},             // the medium path straight after the short path
        {nullptr, "192-24K", 192, 192, 24576},           // the variant up to the first range
        {"32K-", "192-24K", 192, 192, 24576},            // a string move after a gap: the table takes it
        {"24K-", "192-24K", 192, 192, 24576},            // ... or touching the medium range
        {"4K-", nullptr, 4096, 4096, 4096},              // no medium range: nothing past the variant's run
        {"1K-2K", "192-24K", 192, 192, 24576},           // where the lists overlap the medium path wins
        {"1K-2K", "192-1K,2K-8K", 192, 192, 1024},       // a string move between medium ranges ends the run
        {"150-160", "192-24K", 150, 150, 150},           // a string move first: the variant's run ends there
        {nullptr, "192-1K:32", 192, 192, 192},           // the 32-byte path goes through the table
        {nullptr, "192-1K:32,1K-8K", 192, 192, 192},
        // From 65 to 128 the medium path copies as the short path does: those
        // counts stay with the variant, and no route starts before 129.
        {nullptr, "128-24K", 129, 129, 24576},
        {nullptr, "100-1K", 129, 129, 1024},
        {nullptr, "65-128", none, none, none},
        {"120-", "100-1K", 120, 129, 1024},              // the medium range still wins over the string move there
        {nullptr, "64-1K", 64, 129, 1024},               // from 64: not the short path's copy at 64 (a masked move)
        {nullptr, "100-1K:32", 100, 129, 129},           // the 32-byte path: another copy there
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << (row.string_move ? row.string_move : "-") << " "
                                        << (row.medium_copy ? row.medium_copy : "-"));
        RouteTable compiled;
        compile_route_table(copy_avx512bw, plan_from_text(row.string_move, row.medium_copy), compiled);
        EXPECT_EQ(compiled.lowest_start, row.lowest_start);
        EXPECT_EQ(compiled.variant_end, row.variant_end);
        EXPECT_EQ(compiled.medium_end, row.medium_end);
        // Whatever the entries copy inline is what the routes give those counts.
        for (const std::uint64_t count : {size_class::pair_move_end, row.variant_end - 1, row.variant_end,
                                          row.medium_end - 1}) {
            if (count < size_class::pair_move_end || count >= row.medium_end) continue;
            EXPECT_EQ(route_in_table(compiled, count), count < row.variant_end ? copy_avx512bw : copy_medium_avx512)
                << count;
        }
    }
}

// The counts from 65 to 128 of a medium range go to the variant over both
// AVX-512 variants, and to the medium path over the others.
TEST(RouteTable, OnlyTheAvx512VariantsKeepThePairCountsOfAMediumRange)
{
    for (const CopyFunction variant : {copy_avx512f, copy_avx512bw, copy_avx}) {
        RouteTable compiled;
        compile_route_table(variant, plan_from_text(nullptr, "100-1K"), compiled);
        const bool avx512 = variant != copy_avx;
        EXPECT_EQ(route_in_table(compiled, 99), variant);
        EXPECT_EQ(route_in_table(compiled, 100), avx512 ? variant : copy_medium_avx);
        EXPECT_EQ(route_in_table(compiled, 128), avx512 ? variant : copy_medium_avx);
        EXPECT_EQ(route_in_table(compiled, 129), avx512 ? copy_medium_avx512 : copy_medium_avx);
        EXPECT_EQ(compiled.lowest_start, avx512 ? 129u : 100u);
    }
}

} // namespace

namespace {

// A crowded class names no routine: its counts are tested against the routes.
bool has_crowded_class(const RouteTable &compiled)
{
    for (const RouteClass &route_class : compiled.classes)
        if (route_class.routine[0] == nullptr) return true;
    return false;
}

// A tuning run's bounds step by half octaves and fall at class starts: none
// of its plans needs the scan. Two bounds strictly inside one half octave do.
TEST(RouteTable, HalfOctaveBoundsNeedNoScan)
{
    for (const auto &[string_move, medium_copy] :
         {std::pair{"32K-8M,32M-64M", "192-2K,3K-24K"}, std::pair{"32K-4M,8M-16M,32M-2G", "192-1536,2K-24K"},
          std::pair{"3K-4M", "129-512,768-2K"}}) {
        RouteTable compiled;
        compile_route_table(copy_avx512bw, plan_from_text(string_move, medium_copy), compiled);
        EXPECT_FALSE(has_crowded_class(compiled)) << string_move << " " << medium_copy;
    }
    RouteTable crowded;
    compile_route_table(copy_avx512bw, plan_from_text("150-160,170-180", nullptr), crowded);
    EXPECT_TRUE(has_crowded_class(crowded));
    EXPECT_EQ(crowded.classes[route_class_of(150)].routine[0], nullptr); // 128 to 191
    EXPECT_EQ(route_class_of(150), 14u);
}

} // namespace
