// The timed part of a tuning run: the sweeps whose tables the crossover rules
// then read. At each size the strategies are compared in many short trials
// (measure/compare/comparison.h): each trial times every strategy once, in
// an order shuffled per trial, until the size's intervals decide or its
// budget is spent.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "copylib/copy_function.h"
#include "measure/threads/thread_team.h"
#include "tools/tune/copy_pool.h"
#include "tools/tune/strategies.h"
#include "tools/tune/tune_schedule.h"

// Called before each step with a line saying what is measured now.
using TuneProgress = std::function<void(const std::string &)>;

// What the strategies copy with: the variant fast_copy binds (called
// directly, so that a plan in the environment cannot stand in for it), and
// the medium path that goes with it (nullptr where there is none).
struct StrategyRoutines {
    CopyFunction variant;
    CopyFunction medium;
    CopyFunction medium_32 = nullptr; // the 32-byte path where `medium` is the 64-byte one, else nullptr
};

// The run's time shared out among the sizes still to measure
// (share_of_time_left), so that a run on a busy machine still ends near its
// planned length.
class RunTime {
public:
    // seconds 0: no limit.
    RunTime(double seconds, std::size_t sizes, double least_per_size);
    double share() const;
    void size_done();

private:
    std::chrono::steady_clock::time_point start_;
    double seconds_;
    std::size_t left_;
    double least_per_size_;
};

// The strategies compared at a size, the first the reference. The same
// strategy twice compares the variant with itself (the self-check).
using StrategiesAt = std::function<std::vector<Strategy>(std::uint64_t size)>;

// Beyond the caches: the plan's threshold sizes, `members` team members
// copying at once, each copy taking the next blocks of the member's walk
// through the pool. Non-temporal stores are the variant with the threshold
// set below the size, the others run with it above. Where REP MOVSB is
// compared beside both store kinds, its interval against the faster store
// kind of each trial must decide too before the size stops.
std::vector<SizeRates> measure_walked(const TuneSchedule &plan, ThreadTeam &team, const CopyPool &pool,
                                      unsigned members, const StrategiesAt &strategies,
                                      const StrategyRoutines &routines, RunTime &time, const TuneProgress &progress);

// The same two blocks again and again, on the calling thread, as a program
// that copies one buffer meets them (in the caches where they fit): the
// plan's hot sizes, each trial timed from a timing loop at the next of eight
// placements (measure/loops/placed_call_loops.h).
std::vector<SizeRates> measure_hot(const TuneSchedule &plan, const CopyPool &pool, const StrategiesAt &strategies,
                                   const StrategyRoutines &routines, RunTime &time, const TuneProgress &progress);
