// memmove and its checked form, to fast_move: exact for blocks that overlap
// in either direction. No __restrict: the blocks may overlap by contract.
#include <cstddef>
#include <cstdint>
#include <string.h>

#include "copylib/copylib.h"
#include "preload/interposed_call.h"

namespace {

inline void *move(void *destination, const void *source, std::size_t count)
{
    return run_counted<CallFamily::move, fast_move>(count, destination, source, std::uint64_t{count});
}

} // namespace

PRELOAD_EXPORT void *memmove(void *destination, const void *source, std::size_t count) noexcept
{
    return move(destination, source, count);
}

// Called instead of memmove by code built with _FORTIFY_SOURCE when the
// compiler knows the destination's size.
PRELOAD_EXPORT void *__memmove_chk(void *destination, const void *source, std::size_t count,
                                   std::size_t destination_size) noexcept
{
    check_destination_size(count, destination_size);
    return move(destination, source, count);
}
