// copy_tuned, the tuned entry that loads its variant, and the route of the
// crowded classes. Both only read the compiled routes.
#include "copylib/tuning/copy_tuned.h"

#include "copylib/tuning/route_lookup.h"
#include "copylib/tuning/tuned_routes.h"

extern "C" void *copy_tuned(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.lowest_start.load(std::memory_order_relaxed))
        return tuned_routes.variant.load(std::memory_order_acquire)(destination, source, count);
    return routine_in_class(count)(destination, source, count);
}

extern "C" void *copy_tuned_crowded(void *destination, const void *source, std::uint64_t count)
{
    return routine_by_scan(count)(destination, source, count);
}
