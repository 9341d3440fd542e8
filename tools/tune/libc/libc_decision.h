// What the C library's trials decide, from their calls alone (no timing
// here, so every rule can be fed made-up calls): a candidate value per
// tunable from the measured crossover, then whether the whole line holds
// against the default at every size and placement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tune/crossover.h"
#include "tools/tune/libc/libc_trials.h"
#include "tools/tune/libc/tunables_env.h"

// The tool's own keys: the function each moves, and the strategy it starts.
struct TunableRole {
    const char *name;
    LibcFunction function;
    const char *strategy;    // "REP MOVSB"
    bool never_is_a_choice;  // no lead at all: recommend its largest value (the string instructions)
};

const std::vector<TunableRole> &libc_tunable_roles();
const TunableRole *role_of(const std::string &name);

// One function's cases combined per size, in ascending sizes: the contender
// leads where it is faster at some placement and slower at none, trails
// where it is slower at any; a tie otherwise, its ratio 1 when every
// placement was equivalent, else the lowest median ratio.
std::vector<SizeVerdict> size_verdicts(const std::vector<CaseCall> &calls, LibcFunction function,
                                       double minimum_effect);

struct TunableCandidate {
    std::string name;
    std::optional<std::uint64_t> value; // none: keep what is in force
    std::string why;
    std::vector<SizeVerdict> verdicts; // the strategy from its lowest value against never
};

// The library starts the strategy above the threshold (checked on the
// running library: a copy of exactly the threshold's size takes the vector
// loop). The value is the one the most decided sizes agree with: the
// strategy's leads above it, its losses at or below it; of equals the one
// the medians of every size (decided or not) agree with best, then the
// largest (the strategy only where it was seen to lead). One noisy size
// cannot move it far. Never below `lowest` (the smallest value the library
// takes); `never` (the largest) where the strategy leads nowhere, for the
// string instructions; none for the non-temporal thresholds, whose default
// then stays. A value equal to `in_force` is no change.
TunableCandidate candidate_from(const TunableRole &role, const std::vector<SizeVerdict> &verdicts,
                                std::uint64_t lowest, std::uint64_t never, std::uint64_t in_force);

struct LineVerdict {
    bool holds;
    std::string note;
    std::vector<CaseCall> slower; // the cases the line made slower
    std::size_t faster = 0;
    std::size_t undecided = 0;
    std::size_t cases = 0;
    // The cases of the functions the line does not move: a control, each
    // call there a false one.
    std::size_t control_cases = 0;
    std::size_t control_false_calls = 0;
};

// The functions a line's settings move: the string-move and non-temporal
// thresholds memcpy and memmove (one code in this library), the fill ones
// memset.
std::vector<LibcFunction> functions_moved(const std::vector<TunableSetting> &line);

// The line against the default at the cases of the functions it moves: it
// holds when none is slower beyond the minimum effect and at least one is
// faster. The other functions' cases are its control: a call there says how
// often the noise alone calls one.
LineVerdict judge_line(const std::vector<CaseCall> &calls, const std::vector<LibcFunction> &moved);


// A line judged again on fresh trials: a case counts as slower only where
// both stages called it slower (`earlier`: the cases an earlier stage called
// slower for a line holding the same settings), so that one false call of a
// shared machine cannot refuse a line, while a real loss, called twice,
// still does. The counts are the fresh stage's.
LineVerdict confirmed(const LineVerdict &again, const std::vector<CaseCall> &earlier);

// "memcpy 32K at 64: 0.912 (0.890..0.931)".
std::string case_call_text(const CaseCall &call);
