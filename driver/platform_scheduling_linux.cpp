// Linux has no priority classes. The nearest control is the nice value, and
// Linux keeps one per thread:
//   priority class  -> nice value of the main thread (the process):
//     IDLE 0x40 -> 19, BELOW_NORMAL 0x4000 -> 5, NORMAL 0x20 -> 0,
//     ABOVE_NORMAL 0x8000 -> -5, HIGH 0x80 -> -10, REALTIME 0x100 -> -20;
//   thread priority -> the process's nice value lowered by the relative
//     priority (HIGHEST, 2, gives -12 under HIGH), kept within -20..19,
//     applied to the calling thread;
//   Sleep(0)        -> sched_yield().
// Lowering a nice value needs CAP_SYS_NICE (or RLIMIT_NICE): as an ordinary
// user both raises are refused and the driver prints its warnings.
#include "driver/platform_scheduling.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int lowest_nice = -20;
constexpr int highest_nice = 19;

int nice_of_class(std::int32_t priority_class)
{
    switch (priority_class) {
    case 0x40: return 19;
    case 0x4000: return 5;
    case 0x8000: return -5;
    case 0x80: return -10;
    case 0x100: return -20;
    default: return 0;
    }
}

bool set_nice(id_t who, int nice)
{
    return setpriority(PRIO_PROCESS, who, nice) == 0;
}

bool set_priority_class(std::int32_t priority_class)
{
    return set_nice(static_cast<id_t>(getpid()), nice_of_class(priority_class));
}

bool set_thread_priority(std::int32_t thread_priority)
{
    errno = 0;
    const int process_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0) {
        return false;
    }
    const int nice = std::clamp(process_nice - thread_priority, lowest_nice, highest_nice);
    return set_nice(static_cast<id_t>(syscall(SYS_gettid)), nice);
}

void yield()
{
    sched_yield();
}

} // namespace

const PlatformScheduling platform_scheduling{set_priority_class, set_thread_priority, yield};
