// The self-check's arithmetic on hand-made timings: the variant against
// itself, every lead or loss it calls counted as false.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/tune/self_check.h"
#include "tools/tune/undecided_sizes.h"

namespace {

constexpr std::uint64_t MiB() { return 1024 * 1024; }

// Twelve trials of the variant twice, the second timing's rate `ratio`
// times the first's, trial by trial, the pair moving together with the
// machine.
SizeRates twice_at(std::uint64_t size, double ratio)
{
    SizeRates rates{size, {Strategy::ordinary, Strategy::ordinary}, {{}, {}}};
    for (int trial = 0; trial < 12; ++trial) {
        const double machine = 10 * (trial % 2 == 0 ? 1.0 : 0.5);
        rates.rates[0].push_back(machine);
        rates.rates[1].push_back(machine * ratio);
    }
    return rates;
}

TEST(SelfCheck, CountsEveryLeadOrLossAsFalse)
{
    const std::vector<SizeRates> sweep{twice_at(128, 1.0), twice_at(256, 1.05), twice_at(512, 0.9),
                                       twice_at(1024, 1.01)};
    const std::vector<SizeVerdict> verdicts = self_check_verdicts(sweep, 0.02);
    ASSERT_EQ(verdicts.size(), 4u);
    EXPECT_EQ(verdicts[0].call, EffectCall::equivalent);
    EXPECT_EQ(verdicts[1].call, EffectCall::faster);
    EXPECT_EQ(verdicts[2].call, EffectCall::slower);
    EXPECT_EQ(verdicts[3].call, EffectCall::equivalent);
    // Five trials give no interval: undecided, not false.
    SizeRates short_run = twice_at(2048, 1.5);
    short_run.rates[0].resize(5);
    short_run.rates[1].resize(5);
    const std::vector<SelfCheckSweep> sweeps{{"same blocks", verdicts},
                                             {"stores, 1 thread", self_check_verdicts({short_run}, 0.02)}};
    const SelfCheckCount count = count_self_check(sweeps);
    EXPECT_EQ(count.sizes, 5u);
    EXPECT_EQ(count.false_calls, 2u);
    EXPECT_EQ(count.undecided, 1u);
    const std::string table = self_check_table(sweeps);
    EXPECT_NE(table.find("same blocks        256     1.050  1.050..1.050      12 faster"), std::string::npos) << table;
    EXPECT_NE(table.find("stores, 1 thread   2K      1.500             -       5 undecided"), std::string::npos)
        << table;
}

TEST(UndecidedText, NamesEachSizeWithItsIntervalOrItsLack)
{
    SizeVerdict wide{MiB(), 10, 10, 1.0, 0.02, Leader::tie, 0.936, 1.064, 12, EffectCall::undecided};
    SizeVerdict unbounded = wide;
    unbounded.size = 2 * MiB();
    unbounded.low = -std::numeric_limits<double>::infinity();
    unbounded.high = std::numeric_limits<double>::infinity();
    unbounded.trials = 3;
    EXPECT_EQ(undecided_text({{"rep_movsb / stores, walked", wide}, {"rep_movsb / stores, walked", unbounded}}),
              "1M rep_movsb / stores, walked: 1.000 [0.936, 1.064] after 12 trials; 2M rep_movsb / stores, walked: "
              "1.000 [none, none] after 3 trials");
}

} // namespace
