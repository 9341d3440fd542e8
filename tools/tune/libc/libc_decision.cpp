/*
 * Turns measured calls into threshold values, then into a yes or no for a whole line of settings.
 * size_verdicts folds one function's placements into one verdict per size, and candidate_from
 * scores a list of possible thresholds against those verdicts. judge_line counts what a line of
 * settings gained and lost, and confirmed weighs that result against an earlier stage of trials.
 * Nothing is kept between calls but the constant role table.
 */
#include "tools/tune/libc/libc_decision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/tune/size_text.h"

const std::vector<TunableRole> &libc_tunable_roles()
{
    // Static, so the pointers role_of hands out into this table stay valid after it returns.
    static const std::vector<TunableRole> roles{
        {"glibc.cpu.x86_rep_movsb_threshold", LibcFunction::memcpy, "REP MOVSB", true},
        {"glibc.cpu.x86_rep_stosb_threshold", LibcFunction::memset, "REP STOSB", true},
        {"glibc.cpu.x86_non_temporal_threshold", LibcFunction::memcpy, "non-temporal stores", false},
        {"glibc.cpu.x86_memset_non_temporal_threshold", LibcFunction::memset, "non-temporal stores", false},
    };
    return roles;
}

const TunableRole *role_of(const std::string &name)
{
    for (const TunableRole &role : libc_tunable_roles())
        if (name == role.name) return &role;
    return nullptr;
}

namespace {

// Needs at least one case, which size_verdicts ensures by taking its sizes from the same calls. A
// single slower placement outweighs any number of faster ones. The ratio reported is the worst
// placement's, with that placement's own interval: ratios 1.10 (faster) and 0.98 (undecided) give
// a lead of the contender with ratio 0.98. The trial count is the smallest of the cases.
SizeVerdict combined(std::uint64_t size, const std::vector<const CaseCall *> &cases, double minimum_effect)
{
    bool faster = false, slower = false, all_equivalent = true;
    double lowest = cases.front()->ratio;
    std::size_t trials = cases.front()->trials;
    double low = cases.front()->low, high = cases.front()->high;
    for (const CaseCall *call : cases) {
        faster = faster || call->call == EffectCall::faster;
        slower = slower || call->call == EffectCall::slower;
        all_equivalent = all_equivalent && call->call == EffectCall::equivalent;
        if (call->ratio < lowest) lowest = call->ratio, low = call->low, high = call->high;
        trials = std::min(trials, call->trials);
    }
    SizeVerdict verdict{size, cases.front()->reference_ticks, cases.front()->contender_ticks, lowest, minimum_effect,
                        Leader::tie, low, high, trials, EffectCall::undecided};
    if (slower) verdict.leader = Leader::first, verdict.call = EffectCall::slower;
    else if (faster) verdict.leader = Leader::second, verdict.call = EffectCall::faster;
    else if (all_equivalent) verdict.ratio = 1, verdict.call = EffectCall::equivalent;
    return verdict;
}

} // namespace

std::vector<SizeVerdict> size_verdicts(const std::vector<CaseCall> &calls, LibcFunction function,
                                       double minimum_effect)
{
    std::vector<std::uint64_t> sizes;
    for (const CaseCall &call : calls)
        if (call.probe_case.function == function) sizes.push_back(call.probe_case.size);
    // Ascending order without duplicates matters beyond this function: candidate_from takes the
    // last verdict as the largest size measured and tries its values in this order.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<SizeVerdict> verdicts;
    for (const std::uint64_t size : sizes) {
        std::vector<const CaseCall *> cases;
        for (const CaseCall &call : calls)
            if (call.probe_case.function == function && call.probe_case.size == size) cases.push_back(&call);
        verdicts.push_back(combined(size, cases, minimum_effect));
    }
    return verdicts;
}

namespace {

// Sizes at which a threshold of `value` disagrees with what was measured:
// a lead of the strategy at or below it (given away), a loss above it (taken).
std::size_t disagreements(const std::vector<SizeVerdict> &verdicts, std::uint64_t value)
{
    // A size equal to the value counts as below it, because the strategy starts only above its
    // threshold. With `first` leading at 1K, a tie at 2K and `second` leading at 4K, the values 1K
    // and 2K give 0, while 4K gives 1 for the lead it loses.
    std::size_t count = 0;
    for (const SizeVerdict &verdict : verdicts)
        count += verdict.size <= value ? verdict.leader == Leader::second : verdict.leader == Leader::first;
    return count;
}

// The same by the medians of every size, decided or not: what the value
// gives away or takes, in logarithms of the ratios.
double weighted_disagreement(const std::vector<SizeVerdict> &verdicts, std::uint64_t value)
{
    double cost = 0;
    for (const SizeVerdict &verdict : verdicts) {
        // The logarithm needs a positive ratio; written this way the test also drops a NaN, which
        // would otherwise spoil the whole sum.
        if (!(verdict.ratio > 0)) continue;
        const double gain = std::log(verdict.ratio);
        cost += verdict.size <= value ? std::max(0.0, gain) : std::max(0.0, -gain);
    }
    return cost;
}

} // namespace

TunableCandidate candidate_from(const TunableRole &role, const std::vector<SizeVerdict> &verdicts,
                                std::uint64_t lowest, std::uint64_t never, std::uint64_t in_force)
{
    TunableCandidate candidate{role.name, std::nullopt, "", verdicts};
    const std::string strategy = role.strategy;
    if (verdicts.empty()) {
        candidate.why = "keep the default: nothing was measured";
        return candidate;
    }
    // The value the most decided sizes agree with; of equals the one the
    // medians of all agree with best, then the largest, so that the
    // strategy starts only where it was seen to lead.
    std::vector<std::uint64_t> values{lowest};
    // Sizes at or below `lowest` are left out since the library takes no smaller value. The list
    // stays ascending, which the choice among equals below depends on.
    for (const SizeVerdict &verdict : verdicts)
        if (verdict.size > lowest) values.push_back(verdict.size);
    values.push_back(never);
    std::uint64_t best = values.front();
    std::size_t fewest = disagreements(verdicts, best);
    double least = weighted_disagreement(verdicts, best);
    for (const std::uint64_t value : values) {
        const std::size_t count = disagreements(verdicts, value);
        const double cost = weighted_disagreement(verdicts, value);
        // The `<=` moves on to the later, larger value when both scores are equal, and the small
        // allowance keeps rounding in the sums from deciding. If 1K and 2K both have no
        // disagreement and the ratio at 2K is 0.98, 1K costs about 0.02 and 2K nothing, so 2K
        // wins; at 1.02 it is 1K that costs nothing and stays.
        if (count < fewest || (count == fewest && cost <= least + 1e-9)) best = value, fewest = count, least = cost;
    }
    const std::uint64_t top = verdicts.back().size;
    const std::string against = fewest == 0 ? "every decided size agrees"
                                            : std::to_string(fewest) + " decided sizes disagree";
    // No measured size lies above such a value, so the trials cannot tell it from never starting
    // the strategy at all.
    if (best >= top) {
        if (!role.never_is_a_choice) {
            candidate.why = "keep the default: no lead of " + strategy + " up to " + size_text(top);
            return candidate;
        }
        best = never;
        candidate.why = strategy + " never (" + against + ")";
    } else {
        candidate.why = strategy + " above " + size_text(best) + " (" + against + ")";
    }
    candidate.value = best;
    // Only the value is cleared; the reason stays for the report, and the caller leaves the
    // tunable out of its line.
    if (best == in_force) {
        candidate.value.reset();
        candidate.why += "; the value in force already";
    }
    return candidate;
}

std::string case_call_text(const CaseCall &call)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %s at %s: %.3f (%.3f..%.3f)", libc_function_name(call.probe_case.function),
                  size_text(call.probe_case.size).c_str(), placement_text(call.probe_case.placement).c_str(),
                  call.ratio, call.low, call.high);
    return text;
}

std::vector<LibcFunction> functions_moved(const std::vector<TunableSetting> &line)
{
    std::vector<LibcFunction> moved;
    const auto add = [&moved](LibcFunction function) {
        if (std::find(moved.begin(), moved.end(), function) == moved.end()) moved.push_back(function);
    };
    for (const TunableSetting &setting : line) {
        const TunableRole *role = role_of(setting.name);
        if (role == nullptr) continue;
        add(role->function);
        // Without this, judge_line would count the memmove cases as control and take real effects
        // there for false calls.
        if (role->function == LibcFunction::memcpy) add(LibcFunction::memmove);
    }
    return moved;
}

namespace {

std::string line_counts(const LineVerdict &verdict)
{
    std::string counts = std::to_string(verdict.faster) + " of " + std::to_string(verdict.cases) +
                         " cases faster, " + std::to_string(verdict.slower.size()) + " slower, " +
                         std::to_string(verdict.undecided) + " undecided";
    if (verdict.control_cases != 0)
        counts += "; control, the functions it does not move: " + std::to_string(verdict.control_false_calls) +
                  " false calls of " + std::to_string(verdict.control_cases);
    return counts;
}

// Holds, and the note, from the counts.
void conclude(LineVerdict &verdict, const std::string &counts)
{
    // Set afresh because confirmed passes in a copy of an earlier verdict, whose answer may change
    // once some of its slower cases are gone.
    verdict.holds = false;
    if (!verdict.slower.empty()) {
        verdict.note = "nothing recommended: the line is slower at " + case_call_text(verdict.slower.front()) +
                       (verdict.slower.size() > 1 ? " and elsewhere" : "") + " (" + counts + ")";
    } else if (verdict.faster == 0) {
        verdict.note = "nothing recommended: no size faster beyond the minimum effect, the defaults are right here (" +
                       counts + ")";
    } else {
        verdict.holds = true;
        verdict.note = counts;
    }
}

} // namespace

LineVerdict judge_line(const std::vector<CaseCall> &calls, const std::vector<LibcFunction> &moved)
{
    LineVerdict verdict{false, "", {}, 0, 0, 0};
    for (const CaseCall &call : calls) {
        const bool moves = std::find(moved.begin(), moved.end(), call.probe_case.function) != moved.end();
        if (!moves) {
            ++verdict.control_cases;
            verdict.control_false_calls += call.call == EffectCall::faster || call.call == EffectCall::slower;
            continue;
        }
        // Equivalent cases enter this total alone, so faster, slower and undecided need not add up
        // to it.
        ++verdict.cases;
        if (call.call == EffectCall::slower) verdict.slower.push_back(call);
        if (call.call == EffectCall::faster) ++verdict.faster;
        if (call.call == EffectCall::undecided) ++verdict.undecided;
    }
    conclude(verdict, line_counts(verdict));
    return verdict;
}

LineVerdict confirmed(const LineVerdict &again, const std::vector<CaseCall> &earlier)
{
    LineVerdict verdict = again;
    const std::size_t called = again.slower.size();
    // Only the fresh stage's slower cases can remain, and only those the earlier stage also
    // called. If three are slower now and one of them was before, one stays and the note says "2
    // slower in this stage alone". With `earlier` empty, none stays.
    std::erase_if(verdict.slower, [&](const CaseCall &call) {
        return std::none_of(earlier.begin(), earlier.end(),
                            [&](const CaseCall &before) { return before.probe_case == call.probe_case; });
    });
    std::string counts = line_counts(verdict);
    if (called != verdict.slower.size())
        counts += "; " + std::to_string(called - verdict.slower.size()) + " slower in this stage alone";
    conclude(verdict, counts);
    return verdict;
}
