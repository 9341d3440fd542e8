/*
 * Hands one task at a time to waiting helper threads and collects the outcome. run_on_each
 * publishes the task under mutex_ by raising generation_, runs member 0 itself, then waits until
 * the helpers have brought pending_ down to zero. There is one slot for task, count and failure,
 * so calls must not overlap, and the processor list must not be empty.
 */
#include "measure/threads/thread_team.h"

#include <system_error>

#include "measure/resources/resource_refusal.h"
#include "measure/threads/processor_pinning.h"

ThreadTeam::ThreadTeam(std::vector<int> processors)
    : processors_(std::move(processors)), pin_failures_(processors_.size()),
      start_(static_cast<std::ptrdiff_t>(processors_.size()))
{
    for (unsigned member = 1; member < size(); ++member) {
        try {
            helpers_.emplace_back(&ThreadTeam::helper, this, member);
        } catch (const std::system_error &error) {
            // The helpers started so far must end before the team is gone.
            stop_helpers();
            throw ThreadRefused("cannot start thread " + std::to_string(member + 1) + " of a team of " +
                                std::to_string(size()) + ": " + error.code().message());
        }
    }
}

void ThreadTeam::stop_helpers()
{
    {
        // Set under the lock, so that a helper between testing its condition and sleeping cannot
        // miss the wake-up.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread &thread : helpers_) thread.join();
    helpers_.clear();
}

ThreadTeam::~ThreadTeam() { stop_helpers(); }

void ThreadTeam::run_member(unsigned member)
{
    try {
        (*task_)(member);
    } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
    }
}

void ThreadTeam::helper(unsigned member)
{
    // Each member writes only its own element; the later locked decrement of pending_ makes it
    // visible to the caller of run_on_each.
    pin_failures_[member] = pin_this_thread(processors_[member]);
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations runs each task once per helper: one that starts late sees 1
            // against its 0 and does not wait, while a spurious wake-up finds them equal.
            work_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        run_member(member);
        {
            const std::lock_guard lock(mutex_);
            --pending_;
        }
        done_.notify_one();
    }
}

void ThreadTeam::run_on_each(const Task &task)
{
    {
        const std::lock_guard lock(mutex_);
        // Only the address is kept; the wait for pending_ below keeps the caller's task alive
        // while helpers use it.
        task_ = &task;
        pending_ = size() - 1;
        failure_ = nullptr;
        ++generation_;
    }
    work_.notify_all();
    {
        const ScopedPin pin(processors_[0]);
        pin_failures_[0] = pin.failure();
        run_member(0);
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    task_ = nullptr;
    if (failure_) std::rethrow_exception(failure_);
}

std::string ThreadTeam::pinning_failures() const
{
    std::string failures;
    for (const std::string &failure : pin_failures_) {
        if (failure.empty()) continue;
        failures += (failures.empty() ? "" : "; ") + failure;
    }
    return failures;
}
