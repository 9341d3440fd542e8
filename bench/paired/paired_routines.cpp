/*
 * Picks from the given routines those that are compared side by side, in a fixed order.
 */
#include "bench/paired/paired_routines.h"

#include <algorithm>

namespace {

const char *const paired_names[] = {"memcpy", "fast_copy", "fast_copy_tuned", "copy_movsb", "load_store_loop_64"};

} // namespace

std::vector<CopyRoutine> paired_routines(const std::vector<CopyRoutine> &routines)
{
    std::vector<CopyRoutine> chosen;
    for (const char *name : paired_names) {
        const auto found = std::find_if(routines.begin(), routines.end(),
                                        [&](const CopyRoutine &routine) { return routine.name == name; });
        if (found != routines.end() && found->runs_on_this_processor()) chosen.push_back(*found);
    }
    // The size is tested first, so front() is not called on an empty list. A missing memcpy leaves
    // another name in front.
    if (chosen.size() < 2 || chosen.front().name != "memcpy") return {};
    return chosen;
}
