// The plan compiled for one variant, before the binder publishes it: the
// routes in the order a count is tested against them, the lowest count any
// route takes, and for each class of counts (route_lookup.h) the bound and
// the two routines on either side of it. A plain record, filled in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/tuning/tuned_routes.h"

struct TuningPlan;

struct TunedRoute {
    std::uint64_t from;
    std::uint64_t to; // UINT64_MAX: no upper bound
    CopyFunction routine;
};

// Where the AVX-512 variants' short path ends and a medium-first entry's
// inline medium path begins.
inline constexpr std::uint64_t medium_first_start = 129;

struct CompiledRouteClass {
    std::uint64_t bound;
    CopyFunction routine[2]; // below bound, at or above it
};

struct CompiledRoutes {
    CopyFunction variant;
    std::uint64_t lowest_start; // unbounded_count when no route applies
    // What an AVX-512 variant's medium-first entry copies inline past its
    // short path: the counts from medium_first_start below variant_end go to
    // the variant's own bulk path, those from there below medium_end to
    // copy_medium_avx512 (medium_end == variant_end: none do).
    std::uint64_t variant_end;
    std::uint64_t medium_end;
    std::size_t size;
    TunedRoute routes[max_tuned_routes];
    CompiledRouteClass classes[route_classes];
};

// A class whose counts take more than two routines (two or more of the
// plan's bounds inside one power of two) gets copy_tuned_crowded, which
// tests the routes in order; every other class is exact with its one bound.
// The medium ranges come first, so where the lists overlap the medium path
// wins; they are left out whole when medium_copy_refusal refuses them.
void compile_routes(CopyFunction variant, const TuningPlan &plan, CompiledRoutes &compiled);

// The routine the compiled routes give `count`: the first route holding it,
// else the variant.
CopyFunction compiled_route_for(const CompiledRoutes &compiled, std::uint64_t count);
