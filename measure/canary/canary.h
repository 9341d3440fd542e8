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
    bool has_times_ = false;          // the thread's times at the previous reading:
    std::uint64_t last_running_ = 0;  // nanoseconds on a processor
    std::uint64_t last_waiting_ = 0;  // nanoseconds runnable, waiting for one
    BlockMemory cache_blocks_;
    BlockMemory memory_region_;
    std::uint64_t next_block_ = 0;
    CanaryLog log_;
};
