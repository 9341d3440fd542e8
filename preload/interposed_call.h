// What every function the preload library puts in place of the C library's
// shares: counting the call in its family's record when recording, and the
// checked forms' overflow report. Nothing here may call a function the
// library defines (memcpy, memmove, memset, ...): it would come straight back.
#pragma once

#include <cstddef>

#include "preload/copy_size_counters.h"
#include "preload/record_settings.h"

#define PRELOAD_EXPORT extern "C" __attribute__((visibility("default")))

// Out of line, so that the path without recording saves no registers.
template <CallFamily family, auto operation, class... Arguments>
[[gnu::noinline]] auto count_then_run(std::size_t count, Arguments... arguments)
{
    if (recording_enabled()) count_call(family, count);
    return operation(arguments...);
}

// Calls `operation` (a function, so that the arguments stay in their
// registers), counting `count` in `family`'s record first when this process
// records: one load and one branch when it does not.
template <CallFamily family, auto operation, class... Arguments>
inline auto run_counted(std::size_t count, Arguments... arguments)
{
    if (record_state.load(std::memory_order_relaxed) != RecordState::off) [[unlikely]] {
        return count_then_run<family, operation>(count, arguments...);
    }
    return operation(arguments...);
}

// What the C library does when a checked call would overrun its object:
// "*** buffer overflow detected ***: terminated" on standard error, then
// abort. Nothing is copied, moved or set, and nothing counted.
[[noreturn]] void report_overflow();

// The checked forms' test, before anything else.
inline void check_destination_size(std::size_t count, std::size_t destination_size)
{
    if (count > destination_size) [[unlikely]] report_overflow();
}
