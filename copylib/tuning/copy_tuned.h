// copy_tuned: fast_copy's target when a tuning plan is in force. It sends
// each count to the route the plan gives it (the medium path, the string
// move) and every other count to the variant the processor got.
#pragma once

#include <cstddef>
#include <cstdint>

#include "copylib/copy_function.h"

struct TuningPlan;

// Applies the plan in force over the variant selected for this processor;
// binds on its first call, as fast_copy does.
extern "C" void *copy_tuned(void *destination, const void *source, std::uint64_t count);

// The medium routine that goes with a variant (copy_medium_avx512 for the
// AVX-512 variants, copy_medium_avx for copy_avx), or nullptr with the
// reason in *why_not (why_not may be null).
CopyFunction medium_copy_for(CopyFunction variant, const char **why_not);

// Binds copy_tuned over `variant` with `plan` (medium ranges are left out
// when the variant has no medium routine). The variant must run on this
// processor. For fast_copy's dispatcher and for tests; not for use while
// another thread is inside copy_tuned.
void bind_copy_tuned(CopyFunction variant, const TuningPlan &plan);

// The plan over the variant copy_tuned is bound to; nothing before its first
// call, which reads the plan in force itself.
void rebind_copy_tuned(const TuningPlan &plan);

// fast_copy's target for `variant`: copy_tuned_over<variant> (copy_tuned
// bound over it) when the environment's plan gives any count a route of its
// own, else the variant.
CopyFunction tuned_fast_copy_target(CopyFunction variant);

// The routine copy_tuned sends `count` to now, binding it first if needed.
CopyFunction copy_tuned_route(std::uint64_t count);

// What copy_tuned is bound to: its variant (the first-call binder before it
// is bound) and its routes, in the order they are tested.
struct TunedRoute {
    std::uint64_t from;
    std::uint64_t to; // UINT64_MAX: no upper bound
    CopyFunction routine;
};
CopyFunction copy_tuned_variant();
// Writes up to `capacity` routes, returns how many there are.
std::size_t copy_tuned_routes(TunedRoute *routes, std::size_t capacity);
