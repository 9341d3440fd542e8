// The binder: the pipeline's last step, the one writer of the published
// route table and of fast_copy's target under a plan, and the one thing
// fast_copy's dispatcher calls. Reads the plan (tuning_plan.h), compiles it
// for the variant (route_table.h), publishes it (published_routes.h) and
// picks the entry's shape (tuned_entries.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/tuning/route_table.h"
#include "copylib/tuning/tuning_plan.h"

// fast_copy's first call: selects the variant for this processor, binds a
// tuned entry over it when the environment's plan gives any count a route
// of its own (the variant itself otherwise), stores that routine in
// `target` and returns it. `target` is kept: a later set_tuning_plan moves
// it to the shape that suits the new plan.
CopyFunction bind_fast_copy_target(std::atomic<CopyFunction> &target);

// What bind_fast_copy_target would store for `variant`, binding the tuned
// entries over it when it is a tuned entry; no target is written.
CopyFunction tuned_fast_copy_target(CopyFunction variant);

// Binds copy_tuned over `variant` with `plan` (medium ranges are left out
// when the variant has no medium routine, or cannot run a width one names).
// The variant must run on this processor. When fast_copy is bound to one of
// the variant's tuned entries, it moves to the shape that suits the plan.
// For fast_copy's dispatcher and for tests; not for use while another
// thread is inside copy_tuned's first call.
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

// The variant `routine` sends the counts below the plan's routes to when it
// is copy_tuned (its bound variant) or a tuned entry, else nullptr.
CopyFunction copy_tuned_variant_under(CopyFunction routine);

// Back to unbound: every count to the first-call binder, no target kept.
// For the test seams.
void unbind_tuned_routes();
