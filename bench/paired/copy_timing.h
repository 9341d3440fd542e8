// One timing of a routine in a paired trial: the same source copied to the
// same destination a fixed number of times, so that one timing lasts about
// a tenth of a millisecond in the caches (long against the counter's own
// cost, short against the host's slow spells) and one copy beyond them.
#pragma once

#include <cstdint>

#include "copylib/copy_function.h"

struct CopyTiming {
    unsigned char *destination;
    const unsigned char *source;
    std::uint64_t count;
    std::uint64_t copies; // per timing
};

struct TimingLength {
    std::uint64_t copies; // per timing
    double seconds;       // one timing of that many copies takes, at best
};

// The copies per timing that make `copy` take at least `target_seconds`,
// found by doubling from one (at most 2^24); each count is judged by the
// fastest of three timings, so that one interruption does not stop the
// doubling early.
TimingLength copies_per_timing(CopyFunction copy, const CopyTiming &timing, double target_seconds);

// Time-stamp ticks of `timing.copies` copies with `copy`.
double time_copies(CopyFunction copy, const CopyTiming &timing);
