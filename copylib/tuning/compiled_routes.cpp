#include "copylib/tuning/compiled_routes.h"

#include <algorithm>

#include "copylib/tuning/medium_copy_for.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variants/variants.h"

namespace {

// A route to the variant itself starts no routing: the counts below the
// lowest start reach the variant anyway.
void add_route(CompiledRoutes &compiled, const CountRange &range, CopyFunction routine)
{
    TunedRoute &route = compiled.routes[compiled.size++];
    route.from = range.from;
    route.to = range.to;
    route.routine = routine;
    if (routine != compiled.variant && range.from < compiled.lowest_start) compiled.lowest_start = range.from;
}

// Over the AVX-512 variants, the 64-byte medium path copies 65 to 128 bytes
// as their short path does: the first and the last 64 bytes. A medium range
// starting there (a tuning run's lead at 128) leaves those counts to the
// variant, so that the short path stays free of routes.
constexpr std::uint64_t pair_path_start = 65;

void add_medium_route(CompiledRoutes &compiled, const CountRange &range)
{
    const CopyFunction routine = medium_copy_of_width(compiled.variant, range.width, nullptr);
    // (Only the AVX-512 variants run copy_medium_avx512.)
    const bool over_pair_path =
        routine == copy_medium_avx512 && range.from >= pair_path_start && range.from < medium_first_start;
    if (!over_pair_path) {
        add_route(compiled, range, routine);
        return;
    }
    add_route(compiled, {range.from, std::min(range.to, medium_first_start), range.width}, compiled.variant);
    if (range.to > medium_first_start) add_route(compiled, {medium_first_start, range.to, range.width}, routine);
}

void add_medium_routes(CompiledRoutes &compiled, const CountRanges &ranges)
{
    if (medium_copy_refusal(compiled.variant, ranges) != nullptr) return;
    for (std::size_t i = 0; i < ranges.size; ++i) add_medium_route(compiled, ranges.ranges[i]);
}

// The count where the routine changes inside the class [first, last], or
// `first` when it never does; `crowded` when it changes more than once.
// Only a range's bounds can change it, so only they are tried.
std::uint64_t change_in_class(const CompiledRoutes &compiled, std::uint64_t first, std::uint64_t last, bool &crowded)
{
    std::uint64_t change = first;
    crowded = false;
    for (std::size_t i = 0; i < compiled.size; ++i) {
        for (const std::uint64_t bound : {compiled.routes[i].from, compiled.routes[i].to}) {
            if (bound <= first || bound > last || bound == change) continue;
            if (compiled_route_for(compiled, bound) == compiled_route_for(compiled, bound - 1)) continue;
            if (change != first) crowded = true;
            change = bound;
        }
    }
    return change;
}

// The counts of class `index` (route_lookup.h): [first, last].
void class_counts(std::size_t index, std::uint64_t &first, std::uint64_t &last)
{
    const std::size_t top = index / 2;
    if (top == 0) {
        first = 0;
        last = index == 0 ? 1 : 0; // class 1 holds no count
        return;
    }
    const std::uint64_t half = std::uint64_t{1} << (top - 1);
    first = (std::uint64_t{1} << top) + (index % 2) * half;
    last = first + half - 1; // wraps to UINT64_MAX for the last class
}

void compile_class(CompiledRoutes &compiled, std::size_t index)
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    class_counts(index, first, last);
    CompiledRouteClass &route_class = compiled.classes[index];
    bool crowded = false;
    const std::uint64_t change = change_in_class(compiled, first, last, crowded);
    route_class.bound = crowded ? 0 : change;
    route_class.routine[0] = crowded ? copy_tuned_crowded : compiled_route_for(compiled, first);
    route_class.routine[1] = crowded ? copy_tuned_crowded : compiled_route_for(compiled, change);
}

// The end of the run of `routine` from `start`: the first range bound past
// it where the route changes away from it; `start` when `start` itself takes
// another routine.
std::uint64_t run_end(const CompiledRoutes &compiled, std::uint64_t start, CopyFunction routine)
{
    if (compiled_route_for(compiled, start) != routine) return start;
    std::uint64_t end = unbounded_count;
    for (std::size_t i = 0; i < compiled.size; ++i) {
        for (const std::uint64_t bound : {compiled.routes[i].from, compiled.routes[i].to}) {
            if (bound > start && bound < end && compiled_route_for(compiled, bound) != routine) end = bound;
        }
    }
    return end;
}

} // namespace

CopyFunction compiled_route_for(const CompiledRoutes &compiled, std::uint64_t count)
{
    for (std::size_t i = 0; i < compiled.size; ++i) {
        const TunedRoute &route = compiled.routes[i];
        if (count - route.from < route.to - route.from) return route.routine;
    }
    return compiled.variant;
}

void compile_routes(CopyFunction variant, const TuningPlan &plan, CompiledRoutes &compiled)
{
    compiled.variant = variant;
    compiled.lowest_start = unbounded_count;
    compiled.size = 0;
    add_medium_routes(compiled, plan.medium_copy);
    for (std::size_t i = 0; i < plan.string_move.size; ++i) add_route(compiled, plan.string_move.ranges[i], copy_string_move);
    for (std::size_t index = 0; index < route_classes; ++index) compile_class(compiled, index);
    compiled.variant_end = run_end(compiled, medium_first_start, variant);
    compiled.medium_end = run_end(compiled, compiled.variant_end, copy_medium_avx512);
}
