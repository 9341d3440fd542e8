// The variants fast_copy can be bound to, by name and by what they need, for
// tools, tests and benchmarks.
#pragma once

#include <cstdint>
#include <span>

#include "copylib/copy_function.h"

struct CopyVariantEntry {
    const char *name;
    CopyFunction routine;
    // The lowest instruction_set_level() at which the variant may run, and
    // the extensions that level stands for.
    std::int32_t minimum_level;
    const char *extensions;
};

// copy_sse2 ... copy_avx512bw, in the order of the selection chain.
std::span<const CopyVariantEntry> copy_variant_entries();

// The routines a tuning plan routes counts to: copy_string_move,
// copy_medium_avx, copy_medium_avx512.
std::span<const CopyVariantEntry> tuning_route_entries();

// "copy_sse2" ... "copy_avx512bw", "fast_copy_dispatch" before binding,
// "copy_tuned", a tuned entry's shape ("copy_tuned_sse2_short_path_first" ...
// "copy_tuned_avx512bw_routes_first", tuned_entries.h), "copy_tuned_first_call",
// "copy_tuned_crowded", a tuning route's name, or "unknown".
const char *copy_routine_name(CopyFunction routine);
