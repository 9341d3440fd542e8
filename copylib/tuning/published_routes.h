// The route table as the tuned entries read it: written only by the binder
// (tuned_binding.cpp), read by the entries (tuned_entries.cpp). Not part of
// the public interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/copylib_export.h"
#include "copylib/tuning/route_table.h"

// Binds the tuned entries over the processor's variant with the plan in
// force and passes the call on: every class's routine until then.
extern "C" void *copy_tuned_first_call(void *destination, const void *source, std::uint64_t count);

// Each field is one plain load or store. Every routine ever stored copies
// exactly at every count, so a reader that meets a route being rewritten
// still copies right.
struct PublishedRoute {
    std::atomic<std::uint64_t> from;
    std::atomic<std::uint64_t> span; // to - from: count - from < span holds inside
    std::atomic<CopyFunction> routine;
};

// A RouteClass, its crowded classes sent to copy_tuned_crowded. 32 bytes,
// so that no class straddles a cache line.
struct alignas(32) PublishedRouteClass {
    std::atomic<std::uint64_t> bound{0};
    std::atomic<CopyFunction> routine[2]{copy_tuned_first_call, copy_tuned_first_call};
};

struct PublishedRoutes {
    // Counts below it go straight to the variant; 0 until bound.
    std::atomic<std::uint64_t> lowest_start;
    // RouteTable::variant_end and medium_end; 0 until bound: every count to
    // the classes.
    std::atomic<std::uint64_t> variant_end;
    std::atomic<std::uint64_t> medium_end;
    // The first-call binder until bound.
    std::atomic<CopyFunction> variant;
    // The routes in the order a count is tested against them (for a crowded
    // class, and for the tools).
    std::atomic<std::uint64_t> size;
    PublishedRoute routes[max_tuned_routes];
    PublishedRouteClass classes[route_classes];
};

COPYLIB_HIDDEN extern PublishedRoutes tuned_routes;

// Where a count at or above the plan's lowest range goes: one comparison
// with its class's bound. Always inlined: the entries end in the class's
// jump, never in a call.
[[gnu::always_inline]] inline CopyFunction routine_in_class(std::uint64_t count)
{
    const PublishedRouteClass &route_class = tuned_routes.classes[route_class_of(count)];
    const bool at_or_above = count >= route_class.bound.load(std::memory_order_relaxed);
    return route_class.routine[at_or_above].load(std::memory_order_relaxed);
}

// A routed count's copy: a tail jump through its class.
[[gnu::always_inline]] inline void *copy_on_class_route(void *destination, const void *source, std::uint64_t count)
{
    return routine_in_class(count)(destination, source, count);
}

// A crowded class's choice: the first route that holds the count, else the
// variant. Each route costs an unsigned subtraction and one comparison.
inline CopyFunction routine_by_scan(std::uint64_t count)
{
    const std::uint64_t size = tuned_routes.size.load(std::memory_order_acquire);
    for (std::uint64_t i = 0; i < size; ++i) {
        const PublishedRoute &route = tuned_routes.routes[i];
        if (count - route.from.load(std::memory_order_relaxed) < route.span.load(std::memory_order_relaxed))
            return route.routine.load(std::memory_order_relaxed);
    }
    return tuned_routes.variant.load(std::memory_order_acquire);
}
