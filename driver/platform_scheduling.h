#pragma once

#include <cstdint>

// The scheduling calls the driver makes, behind one small layer so that each
// platform supplies its own (platform_scheduling_windows.cpp,
// platform_scheduling_linux.cpp).
//
// The Windows scheduler's values of HIGH_PRIORITY_CLASS and
// THREAD_PRIORITY_HIGHEST, the ones the driver asks for.
constexpr std::int32_t high_priority_class = 0x80;
constexpr std::int32_t thread_priority_highest = 2;

struct PlatformScheduling {
    // Both return false when the platform refuses the change.
    bool (*set_priority_class)(std::int32_t priority_class);
    bool (*set_thread_priority)(std::int32_t thread_priority);
    // Gives up the rest of the current time slice.
    void (*yield)();
};

// The running platform's calls.
extern const PlatformScheduling platform_scheduling;
