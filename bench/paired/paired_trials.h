// Two routines of one family timed in alternation, trial by trial: the shape
// every family's `CHALLENGER_vs_REFERENCE` benchmarks share. A family gives
// its routine type (a name and a function), how one call is made, and how to
// check the calls' work; these templates do the trials, the pool replays and
// the report, so that a family's pairs on hot blocks and in the pools read
// alike.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/workloads/cache_pool_store.h"
#include "bench/workloads/pool_replay.h"
#include "bench/workloads/time_calls.h"

// Routine: a family's routine description with `name` and `label`.
template <class Routine>
struct RoutinePair {
    std::string name; // CHALLENGER_vs_REFERENCE
    Routine challenger;
    Routine reference;
};

// `challenger` paired with `reference` when both are among `routines`.
template <class Routine>
std::optional<RoutinePair<Routine>> routine_pair(const std::vector<Routine> &routines, const std::string &challenger,
                                                 const std::string &reference)
{
    const Routine *found[2] = {nullptr, nullptr};
    for (const Routine &routine : routines) {
        if (routine.name == challenger) found[0] = &routine;
        if (routine.name == reference) found[1] = &routine;
    }
    if (!found[0] || !found[1]) return std::nullopt;
    return RoutinePair<Routine>{challenger + "_vs_" + reference, *found[0], *found[1]};
}

template <class Routine>
std::string pair_label(const RoutinePair<Routine> &pair)
{
    return pair.challenger.label + " over " + pair.reference.name;
}

struct PairTicks {
    std::vector<std::uint64_t> challenger; // per trial
    std::vector<std::uint64_t> reference;
};

// One trial per iteration: time_one(true) times the challenger once,
// time_one(false) the reference; who goes first alternates, so that each
// goes first equally often.
template <class TimeOne>
PairTicks time_trials(benchmark::State &state, TimeOne &&time_one)
{
    PairTicks ticks;
    bool challenger_first = true;
    for (auto _ : state) {
        const std::uint64_t first = time_one(challenger_first);
        const std::uint64_t second = time_one(!challenger_first);
        ticks.challenger.push_back(challenger_first ? first : second);
        ticks.reference.push_back(challenger_first ? second : first);
        challenger_first = !challenger_first;
    }
    return ticks;
}

// Counters: `ratio`, the median over the trials of the reference's ticks
// over the challenger's (above 1: the challenger is faster), `ratio_low` and
// `ratio_high`, its 95% interval by the comparison engine's arithmetic,
// `trials`, and each side's median ticks per timing (`challenger_ticks`,
// `reference_ticks`). Reorders the ticks.
void report_pair(benchmark::State &state, PairTicks &ticks, const std::string &label);

// Trials of one replay each on the pool: call(function, destination, source,
// size) makes a call; correct(function, calls, pool) checks each function
// (the reference's, then the challenger's) afterwards, `fault` the error
// otherwise. functions[0] is the reference, functions[1] the challenger.
template <class Function, class Call, class Correct>
void time_pool_pair(benchmark::State &state, Function (&functions)[2], const PoolCalls &work, Call &&call,
                    Correct &&correct, const char *fault, const std::string &label)
{
    const CachePool pool = cache_pool(work.level, work.pool_bytes);
    benchmark::DoNotOptimize(functions);
    PoolWalk walk = pool.walk;
    PairTicks ticks = time_trials(state, [&](bool challenger) {
        const Function function = functions[challenger];
        return replay_calls(*work.calls, pool, walk,
                            [&](unsigned char *destination, const unsigned char *source, std::uint32_t size) {
                                call(function, destination, source, size);
                            });
    });
    pool.walk = walk;
    if (!correct(functions[0], *work.calls, pool) || !correct(functions[1], *work.calls, pool)) {
        state.SkipWithError(fault);
        return;
    }
    report_pair(state, ticks, label);
}
