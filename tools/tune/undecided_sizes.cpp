#include "tools/tune/undecided_sizes.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "tools/tune/size_text.h"

namespace {

struct Sweep {
    const char *name;
    std::vector<SizeVerdict> TuneVerdicts::*verdicts;
    bool decides_threshold; // else the ranges
};

const Sweep sweeps[] = {
    {"non-temporal / ordinary, 1 thread", &TuneVerdicts::stores_single, true},
    {"non-temporal / ordinary, all processors", &TuneVerdicts::stores_all, true},
    {"rep_movsb / stores, walked", &TuneVerdicts::string_move_walked, false},
    {"rep_movsb / variant, same blocks", &TuneVerdicts::string_move_hot, false},
    {"medium / variant, same blocks", &TuneVerdicts::medium_hot, false},
    {"medium_32 / variant, same blocks", &TuneVerdicts::medium_32_hot, false},
};

// The outcomes an undecided interval may settle to, by the answer each
// gives (answer_of below): a lead of either strategy, a tie on either side
// of 1.
constexpr int outcome_answers[] = {2, -2, 1, -1};

// The verdict settled to `answer`, when its interval allows that outcome.
std::optional<SizeVerdict> outcome_of(const SizeVerdict &verdict, int answer)
{
    const double e = verdict.margin;
    SizeVerdict settled = verdict;
    switch (answer) {
    case 2:
        if (verdict.high <= 1 + e) return std::nullopt;
        settled.leader = Leader::second;
        settled.call = EffectCall::faster;
        settled.ratio = verdict.high;
        return settled;
    case -2:
        if (verdict.low >= 1 - e) return std::nullopt;
        settled.leader = Leader::first;
        settled.call = EffectCall::slower;
        settled.ratio = verdict.low;
        return settled;
    case 1:
        if (verdict.high < 1) return std::nullopt;
        settled.ratio = 1;
        break;
    default:
        if (verdict.low >= 1) return std::nullopt;
        settled.ratio = 1 - e / 2;
        break;
    }
    settled.leader = Leader::tie;
    settled.call = EffectCall::equivalent;
    return settled;
}

// What a verdict says for the plan: who leads, or on which side of 1 a
// tie falls.
int answer_of(const SizeVerdict &verdict)
{
    if (verdict.leader == Leader::second) return 2;
    if (verdict.leader == Leader::first) return -2;
    return verdict.ratio >= 1 ? 1 : -1;
}

// Whether giving a size `answer` costs at most the minimum effect there,
// whatever the truth within its interval: the candidate applied (a lead, or
// at least as fast) needs the interval not below 1 - e, the reference kept
// needs it not above 1 + e.
bool safe_answer(const SizeVerdict &verdict, int answer)
{
    return answer > 0 ? verdict.low >= 1 - verdict.margin : verdict.high <= 1 + verdict.margin;
}

SizeVerdict answered(SizeVerdict verdict, int answer)
{
    verdict.leader = answer == 2 ? Leader::second : answer == -2 ? Leader::first : Leader::tie;
    if (answer == 1 && verdict.ratio < 1) verdict.ratio = 1;
    if (answer == -1 && verdict.ratio >= 1) verdict.ratio = 1 - verdict.margin / 2;
    verdict.settled_by_neighbours = true;
    return verdict;
}

// The nearest decided verdict from `from` on, stepping by `step`; nullptr
// when there is none.
const SizeVerdict *nearest_decided(const std::vector<SizeVerdict> &list, std::size_t from, int step)
{
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(from); i >= 0 && i < static_cast<std::ptrdiff_t>(list.size());
         i += step)
        if (list[static_cast<std::size_t>(i)].call != EffectCall::undecided) return &list[static_cast<std::size_t>(i)];
    return nullptr;
}

void add_once(std::vector<UndecidedSize> &list, const UndecidedSize &size)
{
    for (const UndecidedSize &listed : list)
        if (listed.verdict.size == size.verdict.size && listed.sweep == size.sweep) return;
    list.push_back(size);
}

std::string bound_text(double value)
{
    if (!std::isfinite(value)) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

std::vector<UndecidedSize> undecided_sizes(const TuneVerdicts &verdicts)
{
    std::vector<UndecidedSize> sizes;
    for (const Sweep &sweep : sweeps)
        for (const SizeVerdict &verdict : verdicts.*sweep.verdicts)
            if (verdict.call == EffectCall::undecided) sizes.push_back({sweep.name, verdict});
    return sizes;
}

TuneVerdicts settled_by_neighbours(const TuneVerdicts &verdicts)
{
    TuneVerdicts settled = verdicts;
    for (const Sweep &sweep : sweeps) {
        const std::vector<SizeVerdict> &list = verdicts.*sweep.verdicts;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].call != EffectCall::undecided) continue;
            const SizeVerdict *below = i > 0 ? nearest_decided(list, i - 1, -1) : nullptr;
            const SizeVerdict *above = nearest_decided(list, i + 1, 1);
            // Neighbours that agree offer their answer; neighbours that
            // disagree (the size lies at a crossover) offer each theirs, and
            // an interval within 1 - e .. 1 + e, which would have decided,
            // can allow only one of two opposite answers.
            for (const SizeVerdict *neighbour : {below, above}) {
                if (neighbour == nullptr || !safe_answer(list[i], answer_of(*neighbour))) continue;
                (settled.*sweep.verdicts)[i] = answered(list[i], answer_of(*neighbour));
                break;
            }
        }
    }
    return settled;
}

namespace {

// An undecided size of one sweep, not settled by its neighbours.
struct OpenSize {
    const Sweep *sweep;
    std::size_t index;
};

// Settles the open sizes given to `answer` where their intervals allow it,
// and notes them as blockers of each part the outcome changes.
void try_outcome(const TuneSchedule &plan, const TuneVerdicts &verdicts, const PlanFromLeads &measured,
                 const std::vector<OpenSize> &sizes, int answer, UndecidedBlockers &blockers)
{
    TuneVerdicts settled = verdicts;
    std::vector<OpenSize> changed;
    for (const OpenSize &size : sizes) {
        const std::optional<SizeVerdict> outcome = outcome_of((verdicts.*size.sweep->verdicts)[size.index], answer);
        if (!outcome) continue;
        (settled.*size.sweep->verdicts)[size.index] = *outcome;
        changed.push_back(size);
    }
    if (changed.empty()) return;
    const PlanFromLeads other = plan_from_leads(plan, settled);
    // A part is stopped by the sizes of the sweeps that decide it.
    for (const OpenSize &size : changed) {
        const UndecidedSize undecided{size.sweep->name, (verdicts.*size.sweep->verdicts)[size.index]};
        if (size.sweep->decides_threshold) {
            if (other.threshold.threshold != measured.threshold.threshold) add_once(blockers.threshold, undecided);
        } else {
            if (other.string_move != measured.string_move) add_once(blockers.string_move, undecided);
            if (other.medium != measured.medium) add_once(blockers.medium, undecided);
        }
    }
}

} // namespace

UndecidedBlockers undecided_blockers(const TuneSchedule &plan, const TuneVerdicts &verdicts)
{
    std::vector<OpenSize> open;
    for (const Sweep &sweep : sweeps) {
        const std::vector<SizeVerdict> &list = verdicts.*sweep.verdicts;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].call == EffectCall::undecided && !list[i].settled_by_neighbours) open.push_back({&sweep, i});
    }
    const PlanFromLeads measured = plan_from_leads(plan, verdicts);
    UndecidedBlockers blockers;
    for (const OpenSize &size : open) {
        // The size alone, then with every sweep undecided at the same size
        // settled alike: one threshold serves both store-kind sweeps, so only
        // both together may move it.
        std::vector<OpenSize> same_size;
        for (const OpenSize &other : open)
            if ((verdicts.*other.sweep->verdicts)[other.index].size ==
                (verdicts.*size.sweep->verdicts)[size.index].size)
                same_size.push_back(other);
        for (const int answer : outcome_answers) {
            try_outcome(plan, verdicts, measured, {size}, answer, blockers);
            try_outcome(plan, verdicts, measured, same_size, answer, blockers);
        }
    }
    return blockers;
}

std::string undecided_text(const std::vector<UndecidedSize> &sizes)
{
    std::string text;
    for (const UndecidedSize &size : sizes) {
        if (!text.empty()) text += "; ";
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.3f", size.verdict.ratio);
        text += size_text(size.verdict.size) + " " + size.sweep + ": " + ratio + " [" + bound_text(size.verdict.low) +
                ", " + bound_text(size.verdict.high) + "] after " + std::to_string(size.verdict.trials) + " trials";
    }
    return text;
}
