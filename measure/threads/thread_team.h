// A team of threads, each pinned to its own processor, that runs one task on
// every member at once. Member 0 is the thread that calls run_on_each (the
// benchmark's own thread, pinned only while the task runs); the others are
// helper threads kept for the team's life, so that a benchmark's repeated
// runs start no threads.
#pragma once

#include <barrier>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ThreadTeam {
public:
    using Task = std::function<void(unsigned member)>;

    // One member per processor given. Throws ThreadRefused when a helper
    // thread cannot be started.
    explicit ThreadTeam(std::vector<int> processors);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam &) = delete;
    ThreadTeam &operator=(const ThreadTeam &) = delete;

    unsigned size() const { return static_cast<unsigned>(processors_.size()); }
    int processor(unsigned member) const { return processors_[member]; }

    // Runs task(member) on every member's own thread, and returns when all
    // have finished. The first exception a task threw is thrown again here.
    void run_on_each(const Task &task);

    // Called by every member's task: returns once all have called it, so
    // that the members start what follows together.
    void start_together() { start_.arrive_and_wait(); }

    // Why members could not be pinned ("" when all were), as the last
    // run_on_each found: a helper is pinned once, member 0 at every run.
    std::string pinning_failures() const;

private:
    void helper(unsigned member);
    void stop_helpers();
    void run_member(unsigned member);

    std::vector<int> processors_;
    std::vector<std::string> pin_failures_;
    std::barrier<> start_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    const Task *task_ = nullptr;
    std::uint64_t generation_ = 0;
    unsigned pending_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> helpers_;
};
