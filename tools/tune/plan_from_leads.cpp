#include "tools/tune/plan_from_leads.h"

#include <cstdint>

namespace {

std::vector<PlanRange> with_width(std::vector<PlanRange> ranges, std::uint32_t width)
{
    for (PlanRange &range : ranges) range.width = width;
    return ranges;
}

std::vector<std::uint64_t> sizes_of(const std::vector<SizeVerdict> &verdicts, std::uint64_t below)
{
    std::vector<std::uint64_t> sizes;
    for (const SizeVerdict &verdict : verdicts)
        if (verdict.size < below) sizes.push_back(verdict.size);
    return sizes;
}

// Counts beyond the largest size measured: no bound when the sizes reached
// their goal (four times the outermost cache), else the next size up.
std::uint64_t top_of_walk(const TuneSchedule &plan)
{
    if (plan.capped_by_memory || plan.limited_by_request) return 2 * plan.threshold_sizes.back();
    return 0;
}

} // namespace

PlanFromLeads plan_from_leads(const TuneSchedule &plan, const TuneVerdicts &verdicts)
{
    PlanFromLeads leads;
    leads.threshold =
        recommend_threshold(plan.threshold_sizes, {{"single thread", find_crossover(verdicts.stores_single)},
                                                   {"all processors", find_crossover(verdicts.stores_all)}});
    // Below the walked sizes the hot sweep decides; from them on the walk,
    // which meets the data where a large copy meets it.
    const std::uint64_t walk_start = plan.threshold_sizes.empty() ? ~std::uint64_t{0} : plan.threshold_sizes.front();
    leads.hot_choices =
        choose_strategies(sizes_of(verdicts.string_move_hot, walk_start), Strategy::ordinary,
                          {{Strategy::string_move, verdicts.string_move_hot},
                           {Strategy::medium, verdicts.medium_hot},
                           {Strategy::medium_32, verdicts.medium_32_hot}});
    leads.walked_choices = choose_strategies(sizes_of(verdicts.string_move_walked, ~std::uint64_t{0}),
                                             Strategy::ordinary, {{Strategy::string_move, verdicts.string_move_walked}});
    leads.medium = merged_ranges(ranges_of(leads.hot_choices, Strategy::medium, walk_start),
                                 with_width(ranges_of(leads.hot_choices, Strategy::medium_32, walk_start), 32));
    leads.string_move = joined_ranges(ranges_of(leads.hot_choices, Strategy::string_move, walk_start),
                                      ranges_of(leads.walked_choices, Strategy::string_move, top_of_walk(plan)));
    return leads;
}
