// Copies side by side on a thread team: each member allocates and first
// touches its own blocks on its own processor (so that a NUMA machine places
// them near it), and copies only between them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/memory/copy_blocks.h"
#include "measure/threads/thread_team.h"
#include "copylib/copy_function.h"

struct ThreadCopyTiming {
    std::uint64_t ticks; // time-stamp ticks of this member's copies alone
    double seconds;      // the same span on the steady clock
};

// What a member tells the recording hook after a step: where its thread ran
// and which memory it wrote and read.
struct ThreadCopyRecord {
    enum class Step { allocated, copied };
    Step step;
    unsigned member;
    int assigned_processor;
    int processor_before; // where the thread ran as the step began
    int processor_after;  // and as it ended
    std::thread::id thread;
    const unsigned char *destination; // allocated: each block whole; copied: the bytes copied
    const unsigned char *source;
    std::uint64_t bytes;
};

// Called from every member's thread at once, outside the timed copies.
using ThreadCopyRecorder = std::function<void(const ThreadCopyRecord &)>;

class ThreadedCopy {
public:
    // One member per processor, each with blocks of `room` bytes.
    ThreadedCopy(std::vector<int> processors, std::uint64_t room, ThreadCopyRecorder recorder = {});

    unsigned threads() const { return team_.size(); }
    std::uint64_t room() const { return room_; }
    std::string pinning_failures() const { return team_.pinning_failures(); }

    // Each member zeroes the first `count` bytes of its destination, so that
    // a check afterwards sees only the copies made since.
    void clear_destinations(std::uint64_t count);

    // Each member copies `count` bytes from its source to its destination
    // `copies` times; all start together, and each timing covers only that
    // member's own copies. Indexed by member.
    std::vector<ThreadCopyTiming> copy_together(CopyFunction copy, std::uint64_t count, std::uint64_t copies);

    // Per member, whether its destination holds its source's first `bytes`.
    std::vector<bool> destinations_hold_sources(std::uint64_t bytes);

private:
    void record(ThreadCopyRecord::Step step, unsigned member, int processor_before, const unsigned char *destination,
                const unsigned char *source, std::uint64_t bytes) const;

    ThreadTeam team_;
    std::uint64_t room_;
    std::vector<std::unique_ptr<CopyBlocks>> blocks_;
    ThreadCopyRecorder recorder_;
};
