// The timed part of a tuning run: the two sweeps whose tables the crossover
// rules then read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/tune/copy_pool.h"
#include "measure/threads/thread_team.h"
#include "tools/tune/crossover.h"
#include "tools/tune/tune_plan.h"

// Called before each step with a line saying what is measured now.
using TuneProgress = std::function<void(const std::string &)>;

// fast_copy with ordinary stores (first) against non-temporal stores
// (second), the threshold set above and below each size, over the plan's
// threshold sizes, with `members` team members copying at once; each copy
// takes the next blocks of the member's walk through the pool.
std::vector<SizeSamples> measure_store_kinds(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                             unsigned members, const TuneProgress &progress);

// fast_copy at the default threshold (first) against REP MOVSB (second),
// one thread, the same two blocks again and again, as a program that copies
// one buffer meets them: in the caches where they fit.
std::vector<SizeSamples> measure_string_move(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                             const TuneProgress &progress);
