// A team's members copying at once, timed as one: from the first member's
// start to the last member's end, the span a bandwidth figure divides by.
#pragma once

#include <cstdint>
#include <functional>

#include "measure/threads/thread_team.h"

// Runs work(member) on members 0 to active - 1 (at least one, at most the
// team), all started together at the team's barrier; the others only pass
// the barrier. Returns the time-stamp ticks from the first start to the last
// end.
std::uint64_t run_spanned(ThreadTeam &team, unsigned active, const std::function<void(unsigned)> &work);
