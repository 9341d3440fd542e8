#include "copylib/tuning/copy_tuned.h"

#include "copylib/fast_copy_target.h"
#include "copylib/tuning/copy_tuned_over.h"
#include "copylib/tuning/tuned_routes.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variants/variants.h"

// Constant-initialised: valid before any code of the program runs.
constinit TunedRoutes tuned_routes{0, copy_tuned_first_call, 0, {}};

namespace {

// Each route costs an unsigned subtraction and one comparison; the first
// that holds the count wins.
inline CopyFunction route_at_or_above_lowest_start(std::uint64_t count)
{
    const std::uint64_t size = tuned_routes.size.load(std::memory_order_acquire);
    for (std::uint64_t i = 0; i < size; ++i) {
        const TunedRouteSlot &route = tuned_routes.routes[i];
        if (count - route.from.load(std::memory_order_relaxed) < route.span.load(std::memory_order_relaxed))
            return route.routine.load(std::memory_order_relaxed);
    }
    return tuned_routes.variant.load(std::memory_order_acquire);
}

// Small copies first: one comparison, then straight to the variant.
inline CopyFunction route_for(std::uint64_t count)
{
    if (count < tuned_routes.lowest_start.load(std::memory_order_relaxed))
        return tuned_routes.variant.load(std::memory_order_acquire);
    return route_at_or_above_lowest_start(count);
}

bool is_bound() { return tuned_routes.variant.load(std::memory_order_acquire) != copy_tuned_first_call; }

void add_routes(const CountRanges &ranges, CopyFunction routine, std::uint64_t &size, std::uint64_t &lowest)
{
    for (std::size_t i = 0; i < ranges.size; ++i) {
        const CountRange &range = ranges.ranges[i];
        TunedRouteSlot &slot = tuned_routes.routes[size++];
        slot.from.store(range.from, std::memory_order_relaxed);
        slot.span.store(range.to - range.from, std::memory_order_relaxed);
        slot.routine.store(routine, std::memory_order_relaxed);
        if (range.from < lowest) lowest = range.from;
    }
}

std::uint64_t route_count(const TuningPlan &plan, CopyFunction variant)
{
    const bool medium = medium_copy_for(variant, nullptr) != nullptr;
    return plan.string_move.size + (medium ? plan.medium_copy.size : 0);
}

} // namespace

// Out of line, so that the small copies' path moves no argument register.
[[gnu::noinline]] void *copy_on_route(void *destination, const void *source, std::uint64_t count)
{
    return route_at_or_above_lowest_start(count)(destination, source, count);
}

extern "C" void *copy_tuned(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.lowest_start.load(std::memory_order_relaxed))
        return tuned_routes.variant.load(std::memory_order_acquire)(destination, source, count);
    return copy_on_route(destination, source, count);
}

extern "C" void *copy_tuned_first_call(void *destination, const void *source, std::uint64_t count)
{
    const CopyFunction variant = select_copy_variant();
    const TuningPlan plan = tuning_plan_in_force();
    bind_copy_tuned(variant, plan);
    return copy_tuned(destination, source, count);
}

// The medium routes come first: where the lists overlap, the medium path wins.
void bind_copy_tuned(CopyFunction variant, const TuningPlan &plan)
{
    std::uint64_t size = 0;
    std::uint64_t lowest = unbounded_count;
    if (const CopyFunction medium = medium_copy_for(variant, nullptr)) add_routes(plan.medium_copy, medium, size, lowest);
    add_routes(plan.string_move, copy_string_move, size, lowest);
    tuned_routes.variant.store(variant, std::memory_order_release);
    tuned_routes.size.store(size, std::memory_order_release);
    tuned_routes.lowest_start.store(lowest, std::memory_order_release);
}

void rebind_copy_tuned(const TuningPlan &plan)
{
    if (is_bound()) bind_copy_tuned(tuned_routes.variant.load(std::memory_order_acquire), plan);
}

CopyFunction tuned_fast_copy_target(CopyFunction variant)
{
    const TuningPlan environment = environment_tuning_plan();
    if (route_count(environment, variant) == 0) return variant;
    const TuningPlan in_force = tuning_plan_in_force();
    bind_copy_tuned(variant, in_force);
    const CopyTunedOverEntry *entry = copy_tuned_over_entry_for(variant);
    return entry != nullptr ? entry->routine : copy_tuned;
}

CopyFunction copy_tuned_route(std::uint64_t count)
{
    if (!is_bound()) {
        const TuningPlan plan = tuning_plan_in_force();
        bind_copy_tuned(select_copy_variant(), plan);
    }
    return route_for(count);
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
