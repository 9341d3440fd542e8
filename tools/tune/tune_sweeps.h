// The timed part of a tuning run: the sweeps whose tables the crossover rules
// then read. Every strategy of a size is timed in each repetition, taking
// turns at going first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "copylib/copy_function.h"
#include "measure/threads/thread_team.h"
#include "tools/tune/copy_pool.h"
#include "tools/tune/strategies.h"
#include "tools/tune/tune_plan.h"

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

// Beyond the caches: the plan's threshold sizes, `members` team members
// copying at once, each copy taking the next blocks of the member's walk
// through the pool. Ordinary against non-temporal stores (the threshold set
// above, then below each size), and REP MOVSB too when `with_string_move`.
std::vector<SizeRates> measure_walked(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                      unsigned members, bool with_string_move, const StrategyRoutines &routines,
                                      const TuneProgress &progress);

// The same two blocks again and again, one thread, as a program that copies
// one buffer meets them (in the caches where they fit): the plan's hot sizes,
// the variant with ordinary stores against REP MOVSB, and against the medium
// path (each width the variant runs) up to `medium_top` bytes.
std::vector<SizeRates> measure_hot(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                   const StrategyRoutines &routines, std::uint64_t medium_top,
                                   const TuneProgress &progress);
