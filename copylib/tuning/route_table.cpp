#include "copylib/tuning/route_table.h"

#include <algorithm>

#include "copylib/variants/size_classes.h"
#include "copylib/variants/variants.h"

namespace {

bool runs_avx512(CopyFunction variant) { return variant == copy_avx512bw || variant == copy_avx512f; }

// A route to the variant itself starts no routing: the counts below the
// lowest start reach the variant anyway.
void add_route(RouteTable &table, const CountRange &range, CopyFunction routine)
{
    TunedRoute &route = table.routes[table.size++];
    route.from = range.from;
    route.to = range.to;
    route.routine = routine;
    if (routine != table.variant && range.from < table.lowest_start) table.lowest_start = range.from;
}

// Over the AVX-512 variants the 64-byte medium path copies the pair move's
// counts as their short path does: the first and the last 64 bytes. A medium
// range starting there (a tuning run's lead at 128) leaves those counts to
// the variant, so that the short path stays free of routes.
void add_medium_route(RouteTable &table, const CountRange &range)
{
    using size_class::pair_move_end;
    const CopyFunction routine = medium_copy_of_width(table.variant, range.width, nullptr);
    // (Only the AVX-512 variants run copy_medium_avx512.)
    const bool over_pair_move =
        routine == copy_medium_avx512 && range.from > size_class::short_copy_end && range.from < pair_move_end;
    if (!over_pair_move) {
        add_route(table, range, routine);
        return;
    }
    add_route(table, {range.from, std::min(range.to, pair_move_end), range.width}, table.variant);
    if (range.to > pair_move_end) add_route(table, {pair_move_end, range.to, range.width}, routine);
}

// The count where the routine changes inside the class [first, last], or
// `first` when it never does; `crowded` when it changes more than once.
// Only a range's bounds can change it, so only they are tried.
std::uint64_t change_in_class(const RouteTable &table, std::uint64_t first, std::uint64_t last, bool &crowded)
{
    std::uint64_t change = first;
    crowded = false;
    for (std::size_t i = 0; i < table.size; ++i) {
        for (const std::uint64_t bound : {table.routes[i].from, table.routes[i].to}) {
            if (bound <= first || bound > last || bound == change) continue;
            if (route_in_table(table, bound) == route_in_table(table, bound - 1)) continue;
            if (change != first) crowded = true;
            change = bound;
        }
    }
    return change;
}

// The counts of class `index` (route_class_of): [first, last].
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

void compile_class(RouteTable &table, std::size_t index)
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    class_counts(index, first, last);
    RouteClass &route_class = table.classes[index];
    bool crowded = false;
    const std::uint64_t change = change_in_class(table, first, last, crowded);
    route_class.bound = crowded ? 0 : change;
    route_class.routine[0] = crowded ? nullptr : route_in_table(table, first);
    route_class.routine[1] = crowded ? nullptr : route_in_table(table, change);
}

// The end of the run of `routine` from `start`: the first range bound past
// it where the route changes away from it; `start` when `start` itself takes
// another routine.
std::uint64_t run_end(const RouteTable &table, std::uint64_t start, CopyFunction routine)
{
    if (route_in_table(table, start) != routine) return start;
    std::uint64_t end = unbounded_count;
    for (std::size_t i = 0; i < table.size; ++i) {
        for (const std::uint64_t bound : {table.routes[i].from, table.routes[i].to}) {
            if (bound > start && bound < end && route_in_table(table, bound) != routine) end = bound;
        }
    }
    return end;
}

bool medium_ranges_apply(const TuningPlan &plan, CopyFunction variant)
{
    return medium_copy_refusal(variant, plan.medium_copy) == nullptr && medium_copy_for(variant, nullptr) != nullptr;
}

} // namespace

CopyFunction route_in_table(const RouteTable &table, std::uint64_t count)
{
    for (std::size_t i = 0; i < table.size; ++i) {
        const TunedRoute &route = table.routes[i];
        if (count - route.from < route.to - route.from) return route.routine;
    }
    return table.variant;
}

void compile_route_table(CopyFunction variant, const TuningPlan &plan, RouteTable &table)
{
    table.variant = variant;
    table.lowest_start = unbounded_count;
    table.size = 0;
    if (medium_ranges_apply(plan, variant)) {
        for (std::size_t i = 0; i < plan.medium_copy.size; ++i) add_medium_route(table, plan.medium_copy.ranges[i]);
    }
    for (std::size_t i = 0; i < plan.string_move.size; ++i)
        add_route(table, plan.string_move.ranges[i], copy_string_move);
    for (std::size_t index = 0; index < route_classes; ++index) compile_class(table, index);
    table.variant_end = run_end(table, size_class::pair_move_end, variant);
    table.medium_end = run_end(table, table.variant_end, copy_medium_avx512);
}

std::size_t route_count(const TuningPlan &plan, CopyFunction variant)
{
    return plan.string_move.size + (medium_ranges_apply(plan, variant) ? plan.medium_copy.size : 0);
}

// Which medium routine goes with which variant: the same instruction set, so
// that a processor that runs the variant runs its medium path too.
CopyFunction medium_copy_for(CopyFunction variant, const char **why_not)
{
    const char *reason = "has no medium path for this routine";
    if (runs_avx512(variant)) return copy_medium_avx512;
    if (variant == copy_avx) return copy_medium_avx;
    if (variant == copy_sse2 || variant == copy_ssse3 || variant == copy_sse2_unaligned)
        reason = "needs AVX: the SSE variants have no medium path";
    if (why_not != nullptr) *why_not = reason;
    return nullptr;
}

// The 32-byte path runs wherever a medium path does: every variant that has
// one needs AVX at least.
CopyFunction medium_copy_of_width(CopyFunction variant, std::uint32_t width, const char **why_not)
{
    const CopyFunction own = medium_copy_for(variant, why_not);
    if (own == nullptr || width == 0) return own;
    if (width == 32) return copy_medium_avx;
    if (width == 64 && runs_avx512(variant)) return copy_medium_avx512;
    if (why_not != nullptr)
        *why_not = width == 64 ? "names the 64-byte medium path (:64), which needs an AVX-512 variant"
                               : "names a medium path width other than :32 or :64";
    return nullptr;
}

const char *medium_copy_refusal(CopyFunction variant, const CountRanges &ranges)
{
    const char *why_not = nullptr;
    for (std::size_t i = 0; i < ranges.size; ++i) {
        if (medium_copy_of_width(variant, ranges.ranges[i].width, &why_not) == nullptr) return why_not;
    }
    return nullptr;
}
