// The plan compiled for an AVX-512 variant: what its medium-first entry
// copies inline past the short path. Every route's copy is exact, so a
// wrong bound here shows in no differential test: only in which routine a
// count reaches.
#include <gtest/gtest.h>

#include <cstdint>

#include "copylib/tuning/compiled_routes.h"
#include "copylib/tuning/count_ranges.h"
#include "copylib/variants/variants.h"
#include "tests/copylib/tuning/plan_text.h"

namespace {

constexpr std::uint64_t none = unbounded_count;

TEST(CompiledRoutes, TheVariantsRunFrom129ThenTheMediumRunAfterIt)
{
    struct {
        const char *string_move;
        const char *medium_copy;
        std::uint64_t variant_end;
        std::uint64_t medium_end;
    } const cases[] = {
        {nullptr, nullptr, none, none},             // no route: the variant's bulk path for every count
        {nullptr, "129-4K", 129, 4096},             // the medium path straight after the short path
        {nullptr, "192-24K", 192, 24576},           // the variant up to the first range
        {"32K-", "192-24K", 192, 24576},            // a string move after a gap: the table takes it
        {"24K-", "192-24K", 192, 24576},            // ... or touching the medium range
        {"4K-", nullptr, 4096, 4096},               // no medium range: nothing past the variant's run
        {"1K-2K", "192-24K", 192, 24576},           // where the lists overlap the medium path wins
        {"1K-2K", "192-1K,2K-8K", 192, 1024},       // a string move between medium ranges ends the run
        {"150-160", "192-24K", 150, 150},           // a string move first: the variant's run ends there
        {nullptr, "192-1K:32", 192, 192},           // the 32-byte path goes through the table
        {nullptr, "192-1K:32,1K-8K", 192, 192},
        {nullptr, "100-1K", 129, 1024},             // a range from below 129 still starts the medium run at 129
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << (row.string_move ? row.string_move : "-") << " "
                                        << (row.medium_copy ? row.medium_copy : "-"));
        CompiledRoutes compiled;
        compile_routes(copy_avx512bw, plan_from_text(row.string_move, row.medium_copy), compiled);
        EXPECT_EQ(compiled.variant_end, row.variant_end);
        EXPECT_EQ(compiled.medium_end, row.medium_end);
        // Whatever the entry copies inline is what the routes give those counts.
        for (const std::uint64_t count : {std::uint64_t{129}, row.variant_end - 1, row.variant_end,
                                          row.medium_end - 1}) {
            if (count < medium_first_start || count >= row.medium_end) continue;
            EXPECT_EQ(compiled_route_for(compiled, count), count < row.variant_end ? copy_avx512bw : copy_medium_avx512)
                << count;
        }
    }
}

} // namespace
