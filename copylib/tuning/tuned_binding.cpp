#include "copylib/tuning/tuned_binding.h"

#include "copylib/tuning/published_routes.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variants/variant_selection.h"

// Constant-initialised: valid before any code of the program runs. Every
// class sends its counts to the first-call binder until bound.
constinit PublishedRoutes tuned_routes{0, 0, 0, copy_tuned_first_call, 0, {}, {}};

namespace {

// fast_copy's target, once its dispatcher has bound it.
constinit std::atomic<std::atomic<CopyFunction> *> bound_target{nullptr};

bool is_bound() { return tuned_routes.variant.load(std::memory_order_acquire) != copy_tuned_first_call; }

// Routes, then classes, then the variant and the lowest bound, which let
// the entries reach them. Field by field: a block copy of the record could
// become a memcpy call on fast_copy's first call.
void publish(const RouteTable &table)
{
    for (std::size_t i = 0; i < table.size; ++i) {
        const TunedRoute &route = table.routes[i];
        PublishedRoute &slot = tuned_routes.routes[i];
        slot.from.store(route.from, std::memory_order_relaxed);
        slot.span.store(route.to - route.from, std::memory_order_relaxed);
        slot.routine.store(route.routine, std::memory_order_relaxed);
    }
    tuned_routes.size.store(table.size, std::memory_order_release);
    for (std::size_t i = 0; i < route_classes; ++i) {
        const RouteClass &from = table.classes[i];
        PublishedRouteClass &to = tuned_routes.classes[i];
        to.bound.store(from.bound, std::memory_order_relaxed);
        for (std::size_t side = 0; side < 2; ++side)
            to.routine[side].store(from.routine[side] != nullptr ? from.routine[side] : copy_tuned_crowded,
                                   std::memory_order_relaxed);
    }
    tuned_routes.variant_end.store(table.variant_end, std::memory_order_relaxed);
    tuned_routes.medium_end.store(table.medium_end, std::memory_order_relaxed);
    tuned_routes.variant.store(table.variant, std::memory_order_release);
    tuned_routes.lowest_start.store(table.lowest_start, std::memory_order_release);
}

// When fast_copy is bound to one of the variant's entries, the shape that
// suits the new plan. Either shape copies exactly at every count, so a
// thread that still calls the other one copies right.
void reshape_fast_copy(const RouteTable &table)
{
    std::atomic<CopyFunction> *target = bound_target.load(std::memory_order_acquire);
    if (target == nullptr) return;
    const CopyFunction bound = target->load(std::memory_order_acquire);
    const TunedEntry *entry = tuned_entry_of(bound);
    if (entry == nullptr || entry->variant != table.variant) return;
    const CopyFunction shape = entry->shape_for(table.lowest_start, table.variant_end);
    if (shape != bound) target->store(shape, std::memory_order_release);
}

} // namespace

void unbind_tuned_routes()
{
    bound_target.store(nullptr, std::memory_order_relaxed);
    tuned_routes.lowest_start.store(0, std::memory_order_relaxed);
    tuned_routes.variant_end.store(0, std::memory_order_relaxed);
    tuned_routes.medium_end.store(0, std::memory_order_relaxed);
    tuned_routes.size.store(0, std::memory_order_relaxed);
    tuned_routes.variant.store(copy_tuned_first_call, std::memory_order_relaxed);
    for (PublishedRouteClass &route_class : tuned_routes.classes) {
        route_class.bound.store(0, std::memory_order_relaxed);
        route_class.routine[0].store(copy_tuned_first_call, std::memory_order_relaxed);
        route_class.routine[1].store(copy_tuned_first_call, std::memory_order_relaxed);
    }
}

void bind_copy_tuned(CopyFunction variant, const TuningPlan &plan)
{
    RouteTable table;
    compile_route_table(variant, plan, table);
    publish(table);
    reshape_fast_copy(table);
}

extern "C" void *copy_tuned_first_call(void *destination, const void *source, std::uint64_t count)
{
    const TuningPlan plan = tuning_plan_in_force();
    bind_copy_tuned(select_copy_variant(), plan);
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
    const TunedEntry *entry = tuned_entry_for(variant);
    if (entry == nullptr) return copy_tuned;
    return entry->shape_for(tuned_routes.lowest_start.load(std::memory_order_acquire),
                            tuned_routes.variant_end.load(std::memory_order_relaxed));
}

CopyFunction bind_fast_copy_target(std::atomic<CopyFunction> &target)
{
    const CopyFunction routine = tuned_fast_copy_target(select_copy_variant());
    // Release: a thread that reaches the routine through the target also
    // sees the threshold and the routes initialised above.
    target.store(routine, std::memory_order_release);
    bound_target.store(&target, std::memory_order_release);
    return routine;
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
        const PublishedRoute &slot = tuned_routes.routes[i];
        const std::uint64_t from = slot.from.load(std::memory_order_relaxed);
        const std::uint64_t span = slot.span.load(std::memory_order_relaxed);
        routes[i] = {from, from + span, slot.routine.load(std::memory_order_relaxed)};
    }
    return size;
}

CopyFunction copy_tuned_variant_under(CopyFunction routine)
{
    if (routine == copy_tuned) return copy_tuned_variant();
    const TunedEntry *entry = tuned_entry_of(routine);
    return entry != nullptr ? entry->variant : nullptr;
}
