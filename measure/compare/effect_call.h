// What an interval of a ratio to the reference says, given the smallest
// effect worth calling: the whole interval must lie beyond it, or wholly
// within it, before anything is called.
#pragma once

#include "measure/compare/median_interval.h"

enum class EffectCall {
    undecided,  // the interval straddles 1 + e or 1 - e: more trials could tell
    faster,     // wholly above 1 + e
    slower,     // wholly below 1 - e
    equivalent, // wholly within 1 - e .. 1 + e
};

inline constexpr double default_minimum_effect = 0.02;

EffectCall call_effect(const MedianInterval &ratio, double minimum_effect);

// "faster", "slower", "equivalent", "undecided".
const char *effect_call_name(EffectCall call);
