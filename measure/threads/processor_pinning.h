// The processors this process may run on, and keeping a thread on one.
#pragma once

#include <string>
#include <vector>

#include <sched.h>

// In the order of their numbers, from the process's affinity mask: a
// container or taskset narrows it, and the thread family follows.
std::vector<int> allowed_processors();

// 1, 2, 4, ... below `processors`, then `processors` itself.
std::vector<unsigned> thread_counts_up_to(unsigned processors);

// Pins the calling thread to `processor`; empty when done, else why not.
std::string pin_this_thread(int processor);

// The processor the calling thread runs on now; -1 when the OS does not say.
int current_processor();

// Pins the calling thread for a scope and gives it back the processors it
// had before: for the benchmark's own thread, which runs the other families too.
class ScopedPin {
public:
    explicit ScopedPin(int processor);
    ~ScopedPin();
    ScopedPin(const ScopedPin &) = delete;
    ScopedPin &operator=(const ScopedPin &) = delete;

    const std::string &failure() const { return failure_; }

private:
    cpu_set_t previous_;
    bool restore_;
    std::string failure_;
};
