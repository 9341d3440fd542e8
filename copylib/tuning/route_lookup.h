// Where a count at or above the plan's lowest range goes: its class by bit
// length and the bit below the top one, then one comparison with the
// class's bound. Constant time, no branch: the entries end in one indirect
// jump through the class's slot.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/tuning/tuned_routes.h"

// BSR on count | 1, the index b of the highest set bit (0 for 0 and 1), and
// the bit below it: class 2b + that bit. (63 minus the leading zeros,
// unsigned: no sign extension after the BSR; for b = 0 the shift by 63
// leaves 0.)
[[gnu::always_inline]] inline std::uint64_t route_class_of(std::uint64_t count)
{
    const unsigned top = 63u - static_cast<unsigned>(__builtin_clzll(count | 1));
    return 2 * std::uint64_t{top} + ((count >> ((top - 1) & 63)) & 1);
}

// Always inlined: the entries end in the table's jump, never in a call.
[[gnu::always_inline]] inline CopyFunction routine_in_class(std::uint64_t count)
{
    const TunedRouteClass &route_class = tuned_routes.classes[route_class_of(count)];
    const bool at_or_above = count >= route_class.bound.load(std::memory_order_relaxed);
    return route_class.routine[at_or_above].load(std::memory_order_relaxed);
}

// A crowded class's choice: the first route that holds the count, else the
// variant. Each route costs an unsigned subtraction and one comparison.
inline CopyFunction routine_by_scan(std::uint64_t count)
{
    const std::uint64_t size = tuned_routes.size.load(std::memory_order_acquire);
    for (std::uint64_t i = 0; i < size; ++i) {
        const TunedRouteSlot &route = tuned_routes.routes[i];
        if (count - route.from.load(std::memory_order_relaxed) < route.span.load(std::memory_order_relaxed))
            return route.routine.load(std::memory_order_relaxed);
    }
    return tuned_routes.variant.load(std::memory_order_acquire);
}
