#include "tools/tune/tune_recommendation.h"

#include "copylib/tuning/count_ranges.h"
#include "tools/tune/size_text.h"

namespace {

std::vector<std::uint64_t> sizes_of(const std::vector<SizeVerdict> &verdicts, std::uint64_t below)
{
    std::vector<std::uint64_t> sizes;
    for (const SizeVerdict &verdict : verdicts)
        if (verdict.size < below) sizes.push_back(verdict.size);
    return sizes;
}

// The first of several objections, or "".
std::string first_of(std::initializer_list<std::string> objections)
{
    for (const std::string &objection : objections)
        if (!objection.empty()) return objection;
    return "";
}

// Counts beyond the largest size measured: no bound when the sizes reached
// their goal (four times the outermost cache), else the next size up.
std::uint64_t top_of_walk(const TunePlan &plan)
{
    if (plan.capped_by_memory || plan.limited_by_request) return 2 * plan.threshold_sizes.back();
    return 0;
}

// The library refuses a variable of more ranges than it holds, and applies
// none of it: such a list is no recommendation.
void leave_out_if_too_many(const char *variable, std::vector<CopyRange> &ranges, std::string &why)
{
    if (ranges.size() <= max_count_ranges) return;
    why += std::string(why.empty() ? "" : "; ") + variable + " would need " + std::to_string(ranges.size()) +
           " ranges, more than the " + std::to_string(max_count_ranges) + " the library takes: none is recommended";
    ranges.clear();
}

std::vector<CopyRange> with_width(std::vector<CopyRange> ranges, std::uint32_t width)
{
    for (CopyRange &range : ranges) range.width = width;
    return ranges;
}

} // namespace

TuneVerdicts judge_measurements(const TuneMeasurements &measured)
{
    const std::vector<SizeSamples> stores_single =
        pairs_of(measured.walked_single, Strategy::ordinary, Strategy::nontemporal);
    const std::vector<SizeSamples> stores_all = pairs_of(measured.walked_all, Strategy::ordinary, Strategy::nontemporal);
    const std::vector<SizeSamples> string_move_walked =
        pairs_against_best(measured.walked_single, Strategy::ordinary, Strategy::nontemporal, Strategy::string_move);
    const std::vector<SizeSamples> string_move_hot = pairs_of(measured.hot, Strategy::ordinary, Strategy::string_move);
    const std::vector<SizeSamples> medium_hot = pairs_of(measured.hot, Strategy::ordinary, Strategy::medium);

    TuneVerdicts verdicts;
    verdicts.noise = run_noise({stores_single, stores_all, string_move_walked, string_move_hot, medium_hot});
    verdicts.stores_single = judge_sizes(stores_single, verdicts.noise);
    verdicts.stores_all = judge_sizes(stores_all, verdicts.noise);
    verdicts.string_move_walked = judge_sizes(string_move_walked, verdicts.noise);
    verdicts.string_move_hot = judge_sizes(string_move_hot, verdicts.noise);
    verdicts.medium_hot = judge_sizes(medium_hot, verdicts.noise);
    verdicts.medium_32_hot = judge_sizes(pairs_of(measured.hot, Strategy::ordinary, Strategy::medium_32), verdicts.noise);
    return verdicts;
}

TuneRecommendation recommend(const TunePlan &plan, const TuneMeasurements &measured, const TuneVerdicts &verdicts)
{
    TuneRecommendation recommendation;
    const double margin = lead_margin(verdicts.noise);
    recommendation.walked_objection = first_of({canary_objection(measured.walked_single_canary, margin),
                                                canary_objection(measured.walked_all_canary, margin)});
    recommendation.hot_objection = canary_objection(measured.hot_canary, margin);

    recommendation.threshold =
        recommend_threshold(plan.threshold_sizes, {{"single thread", find_crossover(verdicts.stores_single)},
                                                   {"all processors", find_crossover(verdicts.stores_all)}});
    if (!recommendation.walked_objection.empty()) recommendation.threshold = {{}, recommendation.walked_objection};

    // Below the walked sizes the hot sweep decides; from them on the walk,
    // which meets the data where a large copy meets it.
    const std::uint64_t walk_start = plan.threshold_sizes.empty() ? ~std::uint64_t{0} : plan.threshold_sizes.front();
    recommendation.hot_choices =
        choose_strategies(sizes_of(verdicts.string_move_hot, walk_start), Strategy::ordinary,
                          {{Strategy::string_move, verdicts.string_move_hot},
                           {Strategy::medium, verdicts.medium_hot},
                           {Strategy::medium_32, verdicts.medium_32_hot}});
    recommendation.walked_choices = choose_strategies(sizes_of(verdicts.string_move_walked, ~std::uint64_t{0}),
                                                      Strategy::ordinary,
                                                      {{Strategy::string_move, verdicts.string_move_walked}});
    std::vector<CopyRange> hot_string_move;
    if (recommendation.hot_objection.empty()) {
        hot_string_move = ranges_of(recommendation.hot_choices, Strategy::string_move, walk_start);
        recommendation.medium = merged_ranges(ranges_of(recommendation.hot_choices, Strategy::medium, walk_start),
                                              with_width(ranges_of(recommendation.hot_choices, Strategy::medium_32,
                                                                   walk_start), 32));
    }
    std::vector<CopyRange> walked_string_move;
    if (recommendation.walked_objection.empty())
        walked_string_move = ranges_of(recommendation.walked_choices, Strategy::string_move, top_of_walk(plan));
    recommendation.string_move = joined_ranges(hot_string_move, walked_string_move);
    leave_out_if_too_many("COPYLIB_STRING_MOVE", recommendation.string_move, recommendation.too_many_ranges);
    leave_out_if_too_many("COPYLIB_MEDIUM_COPY", recommendation.medium, recommendation.too_many_ranges);
    return recommendation;
}

std::string apply_line(const TuneRecommendation &recommendation)
{
    std::string settings;
    if (recommendation.threshold.threshold)
        settings += " COPYLIB_NONTEMPORAL_THRESHOLD=" + size_text(*recommendation.threshold.threshold);
    if (!recommendation.string_move.empty())
        settings += " COPYLIB_STRING_MOVE=" + ranges_text(recommendation.string_move);
    if (!recommendation.medium.empty()) settings += " COPYLIB_MEDIUM_COPY=" + ranges_text(recommendation.medium);
    return settings.empty() ? "" : "export" + settings;
}

std::string recommendation_note(const TuneRecommendation &recommendation)
{
    std::string note;
    if (!recommendation.walked_objection.empty()) {
        note = recommendation.walked_objection + "; no threshold and no string move beyond the caches are "
                                                 "recommended";
    } else if (recommendation.threshold.threshold) {
        note = "blocks whose bulk exceeds this many bytes are streamed: every block from the crossover up";
    } else {
        note = "unclear, keep the default: " + recommendation.threshold.unclear_because;
    }
    if (!recommendation.hot_objection.empty())
        note += "; " + recommendation.hot_objection + "; no range below the walked sizes is recommended";
    if (!recommendation.too_many_ranges.empty()) note += "; " + recommendation.too_many_ranges;
    return note;
}
