/*
 * Supplies the driver's scheduling table from Win32 calls on the current process and thread,
 * turning their nonzero success results into true.
 */
#include "driver/platform_scheduling.h"

#include <windows.h>

// The shared header writes these values out itself; a mismatch stops the build.
static_assert(high_priority_class == HIGH_PRIORITY_CLASS);
static_assert(thread_priority_highest == THREAD_PRIORITY_HIGHEST);

namespace {

bool set_priority_class(std::int32_t priority_class)
{
    return SetPriorityClass(GetCurrentProcess(), static_cast<DWORD>(priority_class)) != 0;
}

bool set_thread_priority(std::int32_t thread_priority)
{
    return SetThreadPriority(GetCurrentThread(), thread_priority) != 0;
}

void yield()
{
    Sleep(0);
}

} // namespace

const PlatformScheduling platform_scheduling{set_priority_class, set_thread_priority, yield};
