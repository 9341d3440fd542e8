// The binder: reads the plan, compiles it for the variant and publishes it
// to the entries' state. The one place that writes tuned_routes, and the
// one place in tuning that moves fast_copy between shapes of its entry.
#include <atomic>

#include "copylib/fast_copy_target.h"
#include "copylib/tuning/compiled_routes.h"
#include "copylib/tuning/copy_tuned.h"
#include "copylib/tuning/copy_tuned_over.h"
#include "copylib/tuning/route_lookup.h"
#include "copylib/tuning/tuned_routes.h"
#include "copylib/tuning/tuning_plan.h"

// Constant-initialised: valid before any code of the program runs. Every
// class sends its counts to the first-call binder until bound.
constinit TunedRoutes tuned_routes{0, 0, 0, copy_tuned_first_call, 0, {}, {}};

namespace {

bool is_bound() { return tuned_routes.variant.load(std::memory_order_acquire) != copy_tuned_first_call; }

// Routes, then classes, then the variant and the lowest bound, which let
// the entries reach them. Field by field: a block copy of the record could
// become a memcpy call on fast_copy's first call.
void publish(const CompiledRoutes &compiled)
{
    for (std::size_t i = 0; i < compiled.size; ++i) {
        const TunedRoute &route = compiled.routes[i];
        TunedRouteSlot &slot = tuned_routes.routes[i];
        slot.from.store(route.from, std::memory_order_relaxed);
        slot.span.store(route.to - route.from, std::memory_order_relaxed);
        slot.routine.store(route.routine, std::memory_order_relaxed);
    }
    tuned_routes.size.store(compiled.size, std::memory_order_release);
    for (std::size_t i = 0; i < route_classes; ++i) {
        const CompiledRouteClass &from = compiled.classes[i];
        TunedRouteClass &to = tuned_routes.classes[i];
        to.bound.store(from.bound, std::memory_order_relaxed);
        to.routine[0].store(from.routine[0], std::memory_order_relaxed);
        to.routine[1].store(from.routine[1], std::memory_order_relaxed);
    }
    tuned_routes.variant_end.store(compiled.variant_end, std::memory_order_relaxed);
    tuned_routes.medium_end.store(compiled.medium_end, std::memory_order_relaxed);
    tuned_routes.variant.store(compiled.variant, std::memory_order_release);
    tuned_routes.lowest_start.store(compiled.lowest_start, std::memory_order_release);
}

// When fast_copy is bound to one of the variant's entries, the shape that
// suits the new plan. Either shape copies exactly at every count, so a
// thread that still calls the other one copies right.
void reshape_fast_copy(const CompiledRoutes &compiled)
{
    const CopyFunction bound = fast_copy_target.load(std::memory_order_acquire);
    const CopyTunedOverEntry *entry = copy_tuned_over_entry_of(bound);
    if (entry == nullptr || entry->variant != compiled.variant) return;
    const CopyFunction shape = entry->shape_for(compiled.lowest_start, compiled.variant_end, compiled.medium_end);
    if (shape != bound) fast_copy_target.store(shape, std::memory_order_release);
}

std::size_t route_count(const TuningPlan &plan, CopyFunction variant)
{
    const bool medium = medium_copy_refusal(variant, plan.medium_copy) == nullptr &&
                        medium_copy_for(variant, nullptr) != nullptr;
    return plan.string_move.size + (medium ? plan.medium_copy.size : 0);
}

} // namespace

void unbind_tuned_routes()
{
    tuned_routes.lowest_start.store(0, std::memory_order_relaxed);
    tuned_routes.variant_end.store(0, std::memory_order_relaxed);
    tuned_routes.medium_end.store(0, std::memory_order_relaxed);
    tuned_routes.size.store(0, std::memory_order_relaxed);
    tuned_routes.variant.store(copy_tuned_first_call, std::memory_order_relaxed);
    for (TunedRouteClass &route_class : tuned_routes.classes) {
        route_class.bound.store(0, std::memory_order_relaxed);
        route_class.routine[0].store(copy_tuned_first_call, std::memory_order_relaxed);
        route_class.routine[1].store(copy_tuned_first_call, std::memory_order_relaxed);
    }
}

void bind_copy_tuned(CopyFunction variant, const TuningPlan &plan)
{
    CompiledRoutes compiled;
    compile_routes(variant, plan, compiled);
    publish(compiled);
    reshape_fast_copy(compiled);
}

extern "C" void *copy_tuned_first_call(void *destination, const void *source, std::uint64_t count)
{
    const CopyFunction variant = select_copy_variant();
    const TuningPlan plan = tuning_plan_in_force();
    bind_copy_tuned(variant, plan);
    return copy_tuned(destination, source, count);
}

void rebind_copy_tuned(const TuningPlan &plan)
{
    if (is_bound()) bind_copy_tuned(tuned_routes.variant.load(std::memory_order_acquire), plan);
}

void set_tuning_plan(const TuningPlan &plan)
{
    store_program_tuning_plan(plan);
    rebind_copy_tuned(plan);
}

CopyFunction tuned_fast_copy_target(CopyFunction variant)
{
    const TuningPlan environment = environment_tuning_plan();
    if (route_count(environment, variant) == 0) return variant;
    const TuningPlan in_force = tuning_plan_in_force();
    bind_copy_tuned(variant, in_force);
    const CopyTunedOverEntry *entry = copy_tuned_over_entry_for(variant);
    if (entry == nullptr) return copy_tuned;
    return entry->shape_for(tuned_routes.lowest_start.load(std::memory_order_acquire),
                            tuned_routes.variant_end.load(std::memory_order_relaxed),
                            tuned_routes.medium_end.load(std::memory_order_relaxed));
}

CopyFunction copy_tuned_route(std::uint64_t count)
{
    if (!is_bound()) {
        const TuningPlan plan = tuning_plan_in_force();
        bind_copy_tuned(select_copy_variant(), plan);
    }
    if (count < tuned_routes.lowest_start.load(std::memory_order_acquire)) return copy_tuned_variant();
    const CopyFunction routine = routine_in_class(count);
    return routine == copy_tuned_crowded ? routine_by_scan(count) : routine;
}

CopyFunction copy_tuned_variant()
{
    return tuned_routes.variant.load(std::memory_order_acquire);
}

std::size_t copy_tuned_routes(TunedRoute *routes, std::size_t capacity)
{
    const auto size = static_cast<std::size_t>(tuned_routes.size.load(std::memory_order_acquire));
    for (std::size_t i = 0; i < size && i < capacity; ++i) {
        const TunedRouteSlot &slot = tuned_routes.routes[i];
        const std::uint64_t from = slot.from.load(std::memory_order_relaxed);
        const std::uint64_t span = slot.span.load(std::memory_order_relaxed);
        routes[i] = {from, from + span, slot.routine.load(std::memory_order_relaxed)};
    }
    return size;
}
