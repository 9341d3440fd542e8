// The C library's copy entry points, defined here so that a program started
// with this library in LD_PRELOAD reaches fast_copy through them. Nothing on
// these paths may call memcpy: it would come straight back here. Hence no
// __restrict on the parameters: with it the compiler may take the blocks as
// disjoint and turn the overlap's memmove into a memcpy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string.h>
#include <unistd.h>

#include "copylib/copylib.h"
#include "preload/blocks_overlap.h"
#include "preload/copy_size_counters.h"
#include "preload/record_settings.h"

#define PRELOAD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

inline void *copy_unrecorded(void *destination, const void *source, std::size_t count)
{
    if (blocks_overlap(destination, source, count)) [[unlikely]] {
        return memmove(destination, source, count);
    }
    return fast_copy(destination, source, count);
}

// Out of line, so that the path without recording saves no registers.
[[gnu::noinline]] void *copy_recorded(void *destination, const void *source, std::size_t count)
{
    if (recording_enabled()) count_copy(count);
    return copy_unrecorded(destination, source, count);
}

inline void *copy(void *destination, const void *source, std::size_t count)
{
    if (record_state.load(std::memory_order_relaxed) != RecordState::off) [[unlikely]] {
        return copy_recorded(destination, source, count);
    }
    return copy_unrecorded(destination, source, count);
}

// What the C library does when a checked copy would overrun its object:
// this message on standard error, then abort. Nothing is copied.
[[noreturn]] void report_overflow()
{
    static constexpr char message[] = "*** buffer overflow detected ***: terminated\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    std::abort();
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
    if (count > destination_size) [[unlikely]] report_overflow();
    return copy(destination, source, count);
}

PRELOAD_EXPORT void *mempcpy(void *destination, const void *source, std::size_t count) noexcept
{
    return static_cast<unsigned char *>(copy(destination, source, count)) + count;
}
