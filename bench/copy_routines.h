// Every routine the suite can time, with what it needs from the processor and
// from the blocks it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/offsets/copy_cases.h"
#include "copylib/copy_function.h"

struct CopyRoutine {
    std::string name;        // the benchmark family's name
    CopyFunction copy;
    std::string label;       // shown beside every result of the routine
    std::string unavailable; // why this processor cannot run it; empty when it can
    std::uint64_t alignment; // both offsets must be multiples of this
    std::uint64_t count_limit;
    std::uint64_t (*bytes_moved)(std::uint64_t count);

    bool runs_on_this_processor() const { return unavailable.empty(); }
    bool accepts(const CopyCase &copy_case) const;
};

// fast_copy, the system memcpy, REP MOVSB, the 64-byte load/store loop, the
// streaming kernel, then each copylib variant. Call after fast_copy is bound,
// so that its label names the variant. With a tuning plan in the environment
// (COPYLIB_STRING_MOVE, COPYLIB_MEDIUM_COPY), fast_copy is the variant it
// would bind without the plan and fast_copy_tuned, right after it, the
// binding the plan gives.
std::vector<CopyRoutine> copy_routines();
