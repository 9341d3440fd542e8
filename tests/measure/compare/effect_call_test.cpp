// The decision rule: an interval is called only when it lies wholly beyond
// the minimum effect, or wholly within it.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "measure/compare/effect_call.h"

namespace {

struct CallCase {
    double low;
    double high;
    EffectCall call;
};

MedianInterval interval(double low, double high) { return {20, (low + high) / 2, low, high, 0}; }

TEST(EffectCall, CallsOnlyWhatTheWholeIntervalSays)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<CallCase> cases{
        {1.021, 1.30, EffectCall::faster},     // wholly above 1.02
        {1.020, 1.30, EffectCall::undecided},  // touches 1 + e: not beyond it
        {1.010, 1.30, EffectCall::undecided},  // straddles 1 + e
        {0.50, 0.979, EffectCall::slower},     // wholly below 0.98
        {0.50, 0.980, EffectCall::undecided},  // touches 1 - e
        {0.98, 1.02, EffectCall::equivalent},  // within, bounds included
        {0.99, 1.005, EffectCall::equivalent},
        {0.97, 1.01, EffectCall::undecided},   // straddles 1 - e
        {0.97, 1.03, EffectCall::undecided},   // wider than the band
        {-infinity, infinity, EffectCall::undecided}, // no interval yet
    };
    for (const CallCase &c : cases)
        EXPECT_EQ(call_effect(interval(c.low, c.high), 0.02), c.call) << c.low << " .. " << c.high;
}

TEST(EffectCall, TheMinimumEffectSetsTheBand)
{
    const MedianInterval narrow_lead = interval(1.03, 1.04);
    EXPECT_EQ(call_effect(narrow_lead, 0.02), EffectCall::faster);
    EXPECT_EQ(call_effect(narrow_lead, 0.05), EffectCall::equivalent);
    EXPECT_EQ(call_effect(narrow_lead, 0.035), EffectCall::undecided);
}

TEST(EffectCall, Names)
{
    EXPECT_STREQ(effect_call_name(EffectCall::faster), "faster");
    EXPECT_STREQ(effect_call_name(EffectCall::slower), "slower");
    EXPECT_STREQ(effect_call_name(EffectCall::equivalent), "equivalent");
    EXPECT_STREQ(effect_call_name(EffectCall::undecided), "undecided");
}

} // namespace
