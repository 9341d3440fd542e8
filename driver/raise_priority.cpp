/*
 * Passes both priority requests to a table of scheduling calls, the platform's own unless one is
 * given.
 */
#include "driver/raise_priority.h"

#include <cstdio>

void raise_priority(std::int32_t priority_class, std::int32_t thread_priority)
{
    raise_priority(priority_class, thread_priority, platform_scheduling);
}

void raise_priority(std::int32_t priority_class, std::int32_t thread_priority,
                    const PlatformScheduling &scheduling)
{
    if (!scheduling.set_priority_class(priority_class)) {
        std::fputs("SetPriorityClass failed\n", stdout);
    }
    // Tried even when the class was refused, so one run can print both warnings.
    if (!scheduling.set_thread_priority(thread_priority)) {
        std::fputs("SetThreadPriority failed\n", stdout);
    }
}
