// copy_tuned and its binder: fast_copy's target when a tuning plan is in
// force. The binder reads the plan, compiles it for the variant the
// processor got (compiled_routes.h) and publishes it (tuned_routes.h); the
// entries send each count to the route the plan gives it (the medium path,
// the string move) and every other count to the variant.
#pragma once

#include <cstddef>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/tuning/compiled_routes.h"
#include "copylib/tuning/medium_copy_for.h"
#include "copylib/tuning/tuned_binding.h"

struct TuningPlan;

// Applies the plan in force over the variant selected for this processor;
// binds on its first call, as fast_copy does.
extern "C" void *copy_tuned(void *destination, const void *source, std::uint64_t count);

// Binds copy_tuned over `variant` with `plan` (medium ranges are left out
// when the variant has no medium routine, or cannot run a width one names).
// The variant must run on this processor. When fast_copy is bound to one of
// the variant's tuned entries, it moves to the entry whose shape suits the
// plan (see copy_tuned_over.h). For fast_copy's dispatcher and for tests;
// not for use while another thread is inside copy_tuned's first call.
void bind_copy_tuned(CopyFunction variant, const TuningPlan &plan);

// The plan over the variant copy_tuned is bound to; nothing before its first
// call, which reads the plan in force itself.
void rebind_copy_tuned(const TuningPlan &plan);

// Replaces the plan in force. fast_copy's binding stays over its variant;
// the tuned entries apply the new plan from the next call on. Not for use
// while another thread is inside copy_tuned's first call.
void set_tuning_plan(const TuningPlan &plan);

// The routine copy_tuned sends `count` to now, binding it first if needed.
CopyFunction copy_tuned_route(std::uint64_t count);

// What copy_tuned is bound to: its variant (the first-call binder before it
// is bound) and its routes, in the order they are tested.
CopyFunction copy_tuned_variant();
// Writes up to `capacity` routes, returns how many there are.
std::size_t copy_tuned_routes(TunedRoute *routes, std::size_t capacity);
