/*
 * Runs one piece of work on several pinned threads at once and times it as a whole. Each run
 * passes two barriers: `run` sets the shared fields, the start barrier releases the helpers, and
 * the finish barrier holds `run` until their stamps are written. Every helper must arrive at both
 * barriers in each run, even when it has no work, or the team would hang.
 */
#include "tools/tune/copy_team.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

#include "driver/read_timestamp.h"

namespace {

// The processors this process may run on, in ascending order.
std::vector<int> allowed_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
    }
    if (processors.empty()) processors.push_back(-1); // unknown: one member, unpinned
    return processors;
}

void pin_to(int processor)
{
    if (processor < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    // Unpinned is still a valid measurement, only a noisier one.
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

} // namespace

CopyTeam::CopyTeam()
    : processors_(allowed_processors()), start_(static_cast<std::ptrdiff_t>(processors_.size())),
      finish_(static_cast<std::ptrdiff_t>(processors_.size())), starts_(processors_.size()),
      ends_(processors_.size())
{
    pin_to(processors_[0]);
    for (unsigned member = 1; member < processors_.size(); ++member)
        helpers_.emplace_back([this, member] { serve(member); });
}

CopyTeam::~CopyTeam()
{
    // Set before the barrier, so that the released helpers see it and return. They skip the finish
    // barrier, so nothing may wait there.
    stopping_ = true;
    start_.arrive_and_wait();
    for (std::thread &helper : helpers_) helper.join();
}

void CopyTeam::serve(unsigned member)
{
    pin_to(processors_[member]);
    for (;;) {
        start_.arrive_and_wait();
        if (stopping_) return;
        take_part(member);
        finish_.arrive_and_wait();
    }
}

void CopyTeam::take_part(unsigned member)
{
    // An idle member leaves its old stamps in place; `run` reads only the first `active_` entries.
    if (member >= active_) return;
    starts_[member] = read_timestamp();
    (*work_)(member);
    ends_[member] = read_timestamp();
}

std::uint64_t CopyTeam::run(unsigned active, const std::function<void(unsigned)> &work)
{
    work_ = &work;
    // At least the caller takes part: with 4 members, 0 becomes 1 and 9 becomes 4.
    active_ = std::clamp(active, 1u, size());
    // The barriers order these plain fields between the threads.
    start_.arrive_and_wait();
    take_part(0);
    finish_.arrive_and_wait();
    const std::uint64_t first = *std::min_element(starts_.begin(), starts_.begin() + active_);
    const std::uint64_t last = *std::max_element(ends_.begin(), ends_.begin() + active_);
    return last - first;
}
