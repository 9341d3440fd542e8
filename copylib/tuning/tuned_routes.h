// The tuned entries' state: the plan compiled for the bound variant. Written
// only by the binder (tuned_binding.cpp), read by the entries. Not part of
// the public interface.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/copylib_export.h"
#include "copylib/tuning/count_ranges.h"

// Medium ranges first, then string-move ranges; one more where a medium
// range is split at the AVX-512 variants' short path (compiled_routes.h).
inline constexpr std::size_t max_tuned_routes = 2 * max_count_ranges + 1;

// Two classes per bit length b of the count, split at 1.5 times 2^b: class
// 2b holds the counts from 2^b below 1.5 x 2^b, class 2b + 1 the rest up to
// 2^(b+1) - 1 (class 0 holds 0 and 1; class 1 none). A tuning run's sizes
// step by half octaves, so its range bounds fall at class starts, where they
// need no comparison inside a class.
inline constexpr std::size_t route_classes = 128;

// Binds the tuned entries over the processor's variant with the plan in
// force and passes the call on: every route until then.
extern "C" void *copy_tuned_first_call(void *destination, const void *source, std::uint64_t count);

// The route of a class that holds two or more of the plan's bounds: tests
// the routes in order, as the compiled record does, and jumps on.
extern "C" void *copy_tuned_crowded(void *destination, const void *source, std::uint64_t count);

// Each field is one plain load or store. Every routine ever stored copies
// exactly at every count, so a reader that meets a route being rewritten
// still copies right.
struct TunedRouteSlot {
    std::atomic<std::uint64_t> from;
    std::atomic<std::uint64_t> span; // to - from: count - from < span holds inside
    std::atomic<CopyFunction> routine;
};

// A class's counts below `bound` take routine[0], the others routine[1]: one
// comparison, its flag the index. 32 bytes, so that no entry straddles a
// cache line.
struct alignas(32) TunedRouteClass {
    std::atomic<std::uint64_t> bound{0};
    std::atomic<CopyFunction> routine[2]{copy_tuned_first_call, copy_tuned_first_call};
};

struct TunedRoutes {
    // Counts below it go straight to the variant; 0 until bound.
    std::atomic<std::uint64_t> lowest_start;
    // Past the AVX-512 variants' short path, what their medium-first entries
    // copy inline: the counts from 129 below variant_end in the variant's
    // bulk path, those from there below medium_end in the 64-byte medium
    // path. 0 until bound: every count to the class table.
    std::atomic<std::uint64_t> variant_end;
    std::atomic<std::uint64_t> medium_end;
    // The first-call binder until bound.
    std::atomic<CopyFunction> variant;
    // The routes in the order a count is tested against them (for a class
    // with more than one of their bounds inside, and for the tools).
    std::atomic<std::uint64_t> size;
    TunedRouteSlot routes[max_tuned_routes];
    TunedRouteClass classes[route_classes];
};

COPYLIB_HIDDEN extern TunedRoutes tuned_routes;

// Back to unbound: every count to the first-call binder. For the test seams.
void unbind_tuned_routes();
