/*
 * Builds processor lists from affinity masks and narrows a thread to one processor; ScopedPin
 * saves the thread's mask before it calls pin_this_thread and puts it back on destruction.
 */
#include "measure/threads/processor_pinning.h"

#include <pthread.h>

#include <cstring>

std::vector<int> allowed_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    // A mask that cannot be read still gives one processor, number 0, not an empty list.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return {0};
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (CPU_ISSET(processor, &set)) processors.push_back(processor);
    }
    return processors;
}

std::vector<unsigned> thread_counts_up_to(unsigned processors)
{
    std::vector<unsigned> counts;
    // Strictly below, so that a power of two is not listed twice: 6 gives 1, 2, 4, 6 and 8 gives
    // 1, 2, 4, 8.
    for (unsigned count = 1; count < processors; count *= 2) counts.push_back(count);
    if (processors != 0) counts.push_back(processors);
    return counts;
}

std::string pin_this_thread(int processor)
{
    if (processor < 0 || processor >= CPU_SETSIZE) return "processor " + std::to_string(processor) + " out of range";
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    // Returns its error number instead of setting errno.
    const int error = pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    if (error != 0) {
        return "pinning to processor " + std::to_string(processor) + " failed: " + std::strerror(error);
    }
    return {};
}

int current_processor()
{
    return sched_getcpu();
}

ScopedPin::ScopedPin(int processor)
{
    CPU_ZERO(&previous_);
    restore_ = pthread_getaffinity_np(pthread_self(), sizeof previous_, &previous_) == 0;
    failure_ = pin_this_thread(processor);
}

ScopedPin::~ScopedPin()
{
    if (restore_) pthread_setaffinity_np(pthread_self(), sizeof previous_, &previous_);
}
