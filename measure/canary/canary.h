// A short, fixed measurement of this machine's speed, repeated through a run
// (at its start, between sizes or families, at its end): a run's own noise
// says how steady its repetitions were, not whether the machine stayed the
// same machine. A neighbour can halve a core's throughput for seconds; the
// canary sees it.
#pragma once

#include <cstdint>

#include "copylib/copy_function.h"
#include "measure/canary/canary_log.h"
#include "measure/memory/block_memory.h"

class Canary {
public:
    // The copy the canary times; the same routine for the whole run.
    explicit Canary(CopyFunction copy);
    Canary(const Canary &) = delete;
    Canary &operator=(const Canary &) = delete;

    // Times both copies once (each the median of a few short timings, so
    // that one interrupt does not make a sample) and logs the reading.
    CanarySample sample();

    const CanaryLog &log() const { return log_; }

    // What the canary copies, for a report.
    static const char *description();

private:
    double cache_rate();
    double memory_rate();

    double share_since_last();

    CopyFunction copy_;
    double last_wall_ = -1;       // seconds, at the previous reading
    double last_processor_ = -1;  // the thread's processor seconds then
    BlockMemory cache_blocks_;
    BlockMemory memory_region_;
    std::uint64_t next_block_ = 0;
    CanaryLog log_;
};
