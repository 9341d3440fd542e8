// The C library's copy entry points, defined here so that a program started
// with this library in LD_PRELOAD reaches fast_copy through them. Nothing on
// these paths may call memcpy: it would come straight back here. Hence no
// __restrict on the parameters: with it the compiler may take the blocks as
// disjoint and turn the overlap's move into a copy.
#include <cstddef>
#include <string.h>

#include "copylib/copylib.h"
#include "preload/blocks_overlap.h"
#include "preload/interposed_call.h"

namespace {

// Overlapping blocks are undefined for memcpy, but programs pass them:
// fast_move gives them the result they expect.
inline void *copy_or_move(void *destination, const void *source, std::size_t count)
{
    if (blocks_overlap(destination, source, count)) [[unlikely]] {
        return fast_move(destination, source, count);
    }
    return fast_copy(destination, source, count);
}

inline void *copy(void *destination, const void *source, std::size_t count)
{
    return run_counted<CallFamily::copy, copy_or_move>(count, destination, source, count);
}

} // namespace

PRELOAD_EXPORT void *memcpy(void *destination, const void *source, std::size_t count) noexcept
{
    return copy(destination, source, count);
}

// Called instead of memcpy by code built with _FORTIFY_SOURCE when the
// compiler knows the destination's size.
PRELOAD_EXPORT void *__memcpy_chk(void *destination, const void *source, std::size_t count,
                                  std::size_t destination_size) noexcept
{
    check_destination_size(count, destination_size);
    return copy(destination, source, count);
}

PRELOAD_EXPORT void *mempcpy(void *destination, const void *source, std::size_t count) noexcept
{
    return static_cast<unsigned char *>(copy(destination, source, count)) + count;
}
