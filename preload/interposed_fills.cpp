// memset, its checked form and bzero, to fast_set.
#include <cstddef>
#include <cstdint>
#include <string.h>
#include <strings.h>

#include "copylib/copylib.h"
#include "preload/interposed_call.h"

namespace {

inline void *set(void *destination, int value, std::size_t count)
{
    return run_counted<CallFamily::set, fast_set>(count, destination, value, std::uint64_t{count});
}

} // namespace

PRELOAD_EXPORT void *memset(void *destination, int value, std::size_t count) noexcept
{
    return set(destination, value, count);
}

// Called instead of memset by code built with _FORTIFY_SOURCE when the
// compiler knows the destination's size.
PRELOAD_EXPORT void *__memset_chk(void *destination, int value, std::size_t count,
                                  std::size_t destination_size) noexcept
{
    check_destination_size(count, destination_size);
    return set(destination, value, count);
}

PRELOAD_EXPORT void bzero(void *destination, std::size_t count) noexcept
{
    set(destination, 0, count);
}
