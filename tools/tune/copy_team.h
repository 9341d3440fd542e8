// Threads that copy at once: one per online processor, each pinned to its
// own, started together at a barrier, the way bandwidth tools load a machine.
#pragma once

#include <atomic>
#include <barrier>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class CopyTeam {
public:
    // Member 0 is the calling thread; the others are started here.
    CopyTeam();
    ~CopyTeam();
    CopyTeam(const CopyTeam &) = delete;
    CopyTeam &operator=(const CopyTeam &) = delete;

    unsigned size() const { return static_cast<unsigned>(processors_.size()); }

    // Runs work(member) on members 0 to active - 1 at once and returns the
    // time-stamp ticks from the first member's start to the last one's end.
    std::uint64_t run(unsigned active, const std::function<void(unsigned)> &work);

private:
    void serve(unsigned member);
    void take_part(unsigned member);

    std::vector<int> processors_;
    std::barrier<> start_;
    std::barrier<> finish_;
    const std::function<void(unsigned)> *work_ = nullptr;
    unsigned active_ = 0;
    bool stopping_ = false;
    std::vector<std::uint64_t> starts_;
    std::vector<std::uint64_t> ends_;
    std::vector<std::thread> helpers_;
};
