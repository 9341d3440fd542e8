/*
 * Each active member stamps its start and end into its own slot, so no lock is needed; the calling
 * thread reduces the slots once run_on_each has returned.
 */
#include "measure/threads/team_span.h"

#include <algorithm>
#include <vector>

#include "driver/read_timestamp.h"

std::uint64_t run_spanned(ThreadTeam &team, unsigned active, const std::function<void(unsigned)> &work)
{
    active = std::clamp(active, 1u, team.size());
    std::vector<std::uint64_t> starts(active);
    std::vector<std::uint64_t> ends(active);
    team.run_on_each([&](unsigned member) {
        team.start_together();
        // Tested after the barrier, which waits for the whole team.
        if (member >= active) return;
        starts[member] = read_timestamp();
        work(member);
        ends[member] = read_timestamp();
    });
    return *std::max_element(ends.begin(), ends.end()) - *std::min_element(starts.begin(), starts.end());
}
