#pragma once

#include <cstdint>

#include "driver/platform_scheduling.h"

// Raises the process's priority class, then the calling thread's priority.
// A refusal prints a warning line; the run goes on either way.
void raise_priority(std::int32_t priority_class, std::int32_t thread_priority);

// The same through the given scheduling calls, so that refusals can be tested.
void raise_priority(std::int32_t priority_class, std::int32_t thread_priority,
                    const PlatformScheduling &scheduling);
