// The copy strategies a tuning plan can apply, and their rates per size: one
// rate per repetition of each strategy measured there, repetition i of every
// strategy taken back to back, so that a busy spell meets them all.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tune/crossover.h"

enum class Strategy {
    ordinary,    // the variant fast_copy binds, with ordinary stores
    nontemporal, // the same variant streaming the block's bulk
    string_move, // REP MOVSB over the whole block
    medium,      // the library's medium path for the variant
    medium_32,   // the 32-byte medium path, where the variant's own is the 64-byte one
};

const char *strategy_name(Strategy strategy);

struct SizeRates {
    std::uint64_t size;
    std::vector<Strategy> strategies;
    std::vector<std::vector<double>> rates; // by position in `strategies`

    // The strategy's rates; nullptr when it was not measured at this size.
    const std::vector<double> *of(Strategy strategy) const;
};

// The pair the crossover rules read, at every size where both were measured.
std::vector<SizeSamples> pairs_of(const std::vector<SizeRates> &sweep, Strategy first, Strategy second);

// `second` against the faster of `first_a` and `first_b` in each repetition:
// REP MOVSB against the variant's better store kind.
std::vector<SizeSamples> pairs_against_best(const std::vector<SizeRates> &sweep, Strategy first_a, Strategy first_b,
                                            Strategy second);
