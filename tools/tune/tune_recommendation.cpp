/*
 * Turns the rates of a tuning run into advice a user can apply. judge_measurements pairs the
 * strategies of each sweep and judges them per size; recommend derives a threshold and ranges from
 * those verdicts, then takes away what undecided sizes or the library's range limit rule out.
 * apply_line and recommendation_note only put the finished result into words, so they need
 * recommend's output. Nothing is kept between calls: each step works on its arguments alone.
 */
#include "tools/tune/tune_recommendation.h"

#include "copylib/tuning/count_ranges.h"
#include "tools/tune/size_text.h"

namespace {

// The library refuses a variable of more ranges than it holds, and applies
// none of it: such a list is no recommendation.
void leave_out_if_too_many(const char *variable, std::vector<PlanRange> &ranges, std::string &why)
{
    // A list of exactly max_count_ranges still passes.
    if (ranges.size() <= max_count_ranges) return;
    // The text is built before the list is cleared, as it quotes its size. It is appended, so that
    // a second variable's reason follows the first after "; ".
    why += std::string(why.empty() ? "" : "; ") + variable + " would need " + std::to_string(ranges.size()) +
           " ranges, more than the " + std::to_string(max_count_ranges) + " the library takes: none is recommended";
    ranges.clear();
}

std::string canary_remarks(const TuneMeasurements &measured, double minimum_effect)
{
    // Stays empty when no sweep has a remark, which recommendation_note takes as nothing to add.
    std::string remarks;
    for (const SweepCanary *sweep : {&measured.walked_single_canary, &measured.walked_all_canary, &measured.hot_canary}) {
        const std::string remark = canary_remark(*sweep, minimum_effect);
        if (!remark.empty()) remarks += (remarks.empty() ? "" : "; ") + remark;
    }
    return remarks;
}

std::string stopped_text(const char *part, const std::vector<UndecidedSize> &sizes)
{
    return std::string(part) + " is left out: sizes undecided after their budget could move it (" +
           undecided_text(sizes) + ")";
}

// Each range cut short of the first undecided size inside it. An undecided
// size outside every range could only add counts to a range (a lead there)
// or leave it as it is; inside one, it could take it apart. So what is kept
// applies its strategy only where that was decided, and leaves the rest to
// the variant, as declining the whole variable would.
std::vector<PlanRange> cut_short_of(std::vector<PlanRange> ranges, const std::vector<UndecidedSize> &sizes)
{
    std::vector<PlanRange> kept;
    // The range is a copy, so its end can move while the sizes are tried. Each cut lowers the end,
    // and a later size at or above the new end no longer matches; the smallest undecided size
    // inside therefore wins, whatever the order of the list. A range 32K-1M with 512K and 128K
    // undecided ends as 32K-128K.
    for (PlanRange range : ranges) {
        for (const UndecidedSize &size : sizes) {
            const std::uint64_t at = size.verdict.size;
            if (at >= range.from && (range.to == 0 || at < range.to)) range.to = at; // to 0: no upper bound
        }
        // A range whose first size is itself undecided has been cut to to == from: it covers
        // nothing and is dropped.
        if (range.to == 0 || range.to > range.from) kept.push_back(range);
    }
    return kept;
}

std::string ranges_stopped_text(const char *variable, const std::vector<PlanRange> &kept,
                                const std::vector<UndecidedSize> &sizes)
{
    // With no range kept there are no decided sizes to speak of, so the wording is that of a part
    // left out whole.
    if (kept.empty()) return stopped_text(variable, sizes);
    return std::string(variable) +
           " keeps to the sizes decided: sizes undecided after their budget could move its bounds (" +
           undecided_text(sizes) + ")";
}

} // namespace

TuneVerdicts judge_measurements(const TuneMeasurements &measured, double minimum_effect)
{
    // Walked and hot rates are never mixed in a pair. In the walk REP MOVSB has to beat the better
    // of the two store kinds, while in the hot sweep it meets the ordinary copy alone.
    const std::vector<SizeSamples> stores_single =
        pairs_of(measured.walked_single, Strategy::ordinary, Strategy::nontemporal);
    const std::vector<SizeSamples> stores_all = pairs_of(measured.walked_all, Strategy::ordinary, Strategy::nontemporal);
    const std::vector<SizeSamples> string_move_walked =
        pairs_against_best(measured.walked_single, Strategy::ordinary, Strategy::nontemporal, Strategy::string_move);
    const std::vector<SizeSamples> string_move_hot = pairs_of(measured.hot, Strategy::ordinary, Strategy::string_move);
    const std::vector<SizeSamples> medium_hot = pairs_of(measured.hot, Strategy::ordinary, Strategy::medium);
    const std::vector<SizeSamples> medium_32_hot = pairs_of(measured.hot, Strategy::ordinary, Strategy::medium_32);

    TuneVerdicts verdicts;
    // The noise is taken from five of the six lists: medium_32_hot is judged below but has no part
    // in it.
    verdicts.noise = run_noise({stores_single, stores_all, string_move_walked, string_move_hot, medium_hot});
    verdicts.minimum_effect = minimum_effect;
    verdicts.stores_single = judge_sizes(stores_single, minimum_effect);
    verdicts.stores_all = judge_sizes(stores_all, minimum_effect);
    verdicts.string_move_walked = judge_sizes(string_move_walked, minimum_effect);
    verdicts.string_move_hot = judge_sizes(string_move_hot, minimum_effect);
    verdicts.medium_hot = judge_sizes(medium_hot, minimum_effect);
    verdicts.medium_32_hot = judge_sizes(medium_32_hot, minimum_effect);
    return verdicts;
}

TuneRecommendation recommend(const TuneSchedule &plan, const TuneMeasurements &measured, const TuneVerdicts &verdicts)
{
    // Leads and blockers are both read from the settled verdicts, so that a size cannot count as
    // decided for the one and undecided for the other.
    const TuneVerdicts settled = settled_by_neighbours(verdicts);
    const PlanFromLeads leads = plan_from_leads(plan, settled);
    TuneRecommendation recommendation{leads, undecided_blockers(plan, settled),
                                      canary_remarks(measured, verdicts.minimum_effect), ""};
    // Unlike the ranges, a single threshold cannot be cut short: one blocking size replaces it by
    // an empty value and the reason, which recommendation_note prints.
    if (!recommendation.undecided.threshold.empty())
        recommendation.threshold = {{}, stopped_text("the threshold", recommendation.undecided.threshold)};
    // Cutting comes before counting, since it can drop whole ranges: a list one over the limit
    // passes if the cut removes one of them.
    recommendation.string_move = cut_short_of(recommendation.string_move, recommendation.undecided.string_move);
    recommendation.medium = cut_short_of(recommendation.medium, recommendation.undecided.medium);
    leave_out_if_too_many("COPYLIB_STRING_MOVE", recommendation.string_move, recommendation.too_many_ranges);
    leave_out_if_too_many("COPYLIB_MEDIUM_COPY", recommendation.medium, recommendation.too_many_ranges);
    return recommendation;
}

std::string apply_line(const TuneRecommendation &recommendation)
{
    // Each setting brings its own leading space, so "export" can be put in front whichever of the
    // three is present.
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
    // The undecided case is asked before the unclear one because recommend has emptied the
    // threshold in both; only the list of blocking sizes tells them apart.
    if (recommendation.threshold.threshold) {
        note = "blocks whose bulk exceeds this many bytes are streamed: every block from the crossover up";
    } else if (!recommendation.undecided.threshold.empty()) {
        note = "keep the default: " + recommendation.threshold.unclear_because;
    } else {
        note = "unclear, keep the default: " + recommendation.threshold.unclear_because;
    }
    // This depends on the blocking sizes and not on the ranges, so a part of which nothing is left
    // is still explained.
    if (!recommendation.undecided.string_move.empty())
        note += "; " + ranges_stopped_text("COPYLIB_STRING_MOVE", recommendation.string_move,
                                           recommendation.undecided.string_move);
    if (!recommendation.undecided.medium.empty())
        note += "; " + ranges_stopped_text("COPYLIB_MEDIUM_COPY", recommendation.medium,
                                           recommendation.undecided.medium);
    if (!recommendation.too_many_ranges.empty()) note += "; " + recommendation.too_many_ranges;
    if (!recommendation.canary_remarks.empty())
        note += "; " + recommendation.canary_remarks + " (reported only: the paired intervals decided regardless)";
    return note;
}
