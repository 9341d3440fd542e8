/*
 * Sorts a ratio's interval into one of four calls by comparing its bounds with 1 + e and 1 - e,
 * and gives each call its printed word.
 */
#include "measure/compare/effect_call.h"

EffectCall call_effect(const MedianInterval &ratio, double minimum_effect)
{
    // With e = 0.02, [1.03, 1.10] is faster, [0.99, 1.01] equivalent and [1.01, 1.05] undecided.
    // Infinite bounds fail all three tests.
    if (ratio.low > 1 + minimum_effect) return EffectCall::faster;
    if (ratio.high < 1 - minimum_effect) return EffectCall::slower;
    if (ratio.low >= 1 - minimum_effect && ratio.high <= 1 + minimum_effect) return EffectCall::equivalent;
    return EffectCall::undecided;
}

const char *effect_call_name(EffectCall call)
{
    switch (call) {
    case EffectCall::faster: return "faster";
    case EffectCall::slower: return "slower";
    case EffectCall::equivalent: return "equivalent";
    case EffectCall::undecided: break;
    }
    return "undecided";
}
