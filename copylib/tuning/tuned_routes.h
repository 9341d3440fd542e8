// copy_tuned's state: the plan compiled into routes for the bound variant.
// Not part of the public interface.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/copylib_export.h"
#include "copylib/tuning/count_ranges.h"

// Medium ranges first, then string-move ranges.
inline constexpr std::size_t max_tuned_routes = 2 * max_count_ranges;

// Each field is one plain load or store. Every routine ever stored copies
// exactly at every count, so a reader that meets a route being rewritten
// still copies right; `size` is published after the routes it counts.
struct TunedRouteSlot {
    std::atomic<std::uint64_t> from;
    std::atomic<std::uint64_t> span; // to - from: count - from < span holds inside
    std::atomic<CopyFunction> routine;
};

struct TunedRoutes {
    // Counts below it go straight to the variant; 0 until bound.
    std::atomic<std::uint64_t> lowest_start;
    // The first-call binder until bound.
    std::atomic<CopyFunction> variant;
    std::atomic<std::uint64_t> size;
    TunedRouteSlot routes[max_tuned_routes];
};

COPYLIB_HIDDEN extern TunedRoutes tuned_routes;

// Binds copy_tuned over the processor's variant with the plan in force and
// passes the call on: copy_tuned's variant until then.
extern "C" void *copy_tuned_first_call(void *destination, const void *source, std::uint64_t count);

// copy_tuned's routes for a count at or above lowest_start (the variant when
// none holds it), shared by copy_tuned and copy_tuned_over.
COPYLIB_HIDDEN void *copy_on_route(void *destination, const void *source, std::uint64_t count);
