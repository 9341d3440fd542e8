/*
 * Times a challenger and a reference in alternating trials and reports the ratio of their ticks.
 * Each entry point puts the reference's function at index 0 and the challenger's at index 1, and
 * time_trials is given a way to time either one: a batch of calls on one block, or one replay of a
 * pool. Once the trials are over both functions are checked, and a failure by either ends the run
 * without a ratio. Otherwise report_pair turns the two lists of ticks into counters and a label.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/memory/copy_blocks.h"
#include "bench/move_set/move_places.h"
#include "bench/move_set/time_move_set.h"
#include "bench/paired/ratio_counters.h"
#include "bench/workloads/median_ticks.h"
#include "bench/workloads/pool_replay.h"
#include "measure/compare/comparison.h"

namespace {

// Bytes of calls a fixed-size timing makes: long enough for the counter's
// cost and step (21 ticks in some virtual machines) to be a small part of
// it, short enough that a spell of the host rarely splits a trial.
constexpr std::uint64_t pair_batch_bytes = std::uint64_t{1} << 18;

// Entry i of both lists comes from the same trial, and the ratio depends on that pairing, so they
// must grow together.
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
        // The first trial calls time_one(true), then time_one(false); the second trial calls them
        // the other way round. With an odd number of trials the challenger has gone first once
        // more than the reference.
        const std::uint64_t first = time_one(challenger_first);
        const std::uint64_t second = time_one(!challenger_first);
        // Puts the two timings back under their owners: in the second trial `first` is the
        // reference's.
        const std::uint64_t challenger = challenger_first ? first : second;
        const std::uint64_t reference = challenger_first ? second : first;
        ticks.challenger.push_back(challenger);
        ticks.reference.push_back(reference);
        challenger_first = !challenger_first;
    }
    return ticks;
}

std::vector<double> as_times(const std::vector<std::uint64_t> &ticks) { return {ticks.begin(), ticks.end()}; }

// The ratio (the reference's ticks over the challenger's, trial by trial)
// and its interval, by the comparison engine's arithmetic; then the median
// ticks of each (which reorders them).
void report_pair(benchmark::State &state, PairTicks &ticks, const std::string &label)
{
    if (ticks.challenger.empty()) return;
    // Names and times are in the same order, reference first, so the result at index 1 is the
    // challenger's. A trial with 300 reference ticks and 200 challenger ticks gives 1.5.
    const ContenderResult ratio = judge_trials({"reference", "challenger"},
                                               {as_times(ticks.reference), as_times(ticks.challenger)},
                                               default_minimum_effect)
                                      .at(1);
    set_ratio_counters(state, "ratio", ratio);
    state.counters["trials"] = static_cast<double>(ratio.trials);
    // Only after the ratio is taken: reordering each list by itself breaks the pairing of the
    // trials.
    state.counters["challenger_ticks"] = static_cast<double>(median_ticks(ticks.challenger));
    state.counters["reference_ticks"] = static_cast<double>(median_ticks(ticks.reference));
    const bool bounded = std::isfinite(ratio.low) && std::isfinite(ratio.high);
    state.SetLabel(label + (bounded ? "" : "; too few trials for a 95% interval"));
}

std::uint64_t batch_calls(std::uint64_t count)
{
    // A count of 4096 gives 262144 / 4096 = 64 calls. Above 256 KiB the quotient is 0 and is
    // raised to one call; a count of 0 is divided as 1, giving 262144 calls.
    return std::max<std::uint64_t>(1, pair_batch_bytes / std::max<std::uint64_t>(count, 1));
}

// Ticks of `calls` calls of operation().
template <class Operation>
std::uint64_t time_batch(std::uint64_t calls, Operation &&operation)
{
    const std::uint64_t start = read_timestamp();
    for (std::uint64_t i = 0; i < calls; ++i) {
        // Uses the result and treats memory as changed, so that the compiler must keep every
        // repeated call with its stores.
        benchmark::DoNotOptimize(operation());
        benchmark::ClobberMemory();
    }
    return read_timestamp() - start;
}

// Trials of one replay each on the pool: call(function, destination,
// source, size) makes a call; correct(function, calls, pool) checks both
// functions (the reference's first, then the challenger's) afterwards.
template <class Function, class Call, class Correct>
void time_pool_pair(benchmark::State &state, Function (&functions)[2], const PoolCalls &work, Call &&call,
                    Correct &&correct, const char *fault, const std::string &label)
{
    const CachePool pool = cache_pool(work.level, work.pool_bytes);
    benchmark::DoNotOptimize(functions);
    // One walk is carried through all the trials and handed back to the pool at the end, so that
    // replays go on from one another instead of each starting over.
    PoolWalk walk = pool.walk;
    PairTicks ticks = time_trials(state, [&](bool challenger) {
        // The flag is the index: false picks the reference at 0, true the challenger at 1.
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

template <class Routine>
std::string pair_label(const RoutinePair<Routine> &pair)
{
    return pair.challenger.label + " over " + pair.reference.name;
}

} // namespace

void time_move_pair(benchmark::State &state, const MovePair &pair, const MoveCase &move_case)
{
    const CopyBlocks &blocks = blocks_with_room(move_set_room(move_case.count));
    const MovePlaces places = move_places(blocks, move_case);
    CopyFunction moves[2] = {pair.reference.move, pair.challenger.move};
    benchmark::DoNotOptimize(moves);
    // Both sides make the same number of calls, so the ratio of their batches is the ratio of
    // their calls.
    const std::uint64_t calls = batch_calls(move_case.count);
    PairTicks ticks = time_trials(state, [&](bool challenger) {
        const CopyFunction move = moves[challenger];
        return time_batch(calls, [&] { return move(places.destination, places.source, move_case.count); });
    });
    if (!moves_correctly(moves[0], blocks, move_case) || !moves_correctly(moves[1], blocks, move_case)) {
        state.SkipWithError("the blocks do not hold what an exact move leaves");
        return;
    }
    report_pair(state, ticks, pair_label(pair));
}

void time_set_pair(benchmark::State &state, const SetPair &pair, const SetCase &set_case)
{
    const CopyBlocks &blocks = blocks_with_room(move_set_room(set_case.count));
    unsigned char *destination = blocks.destination(set_case.offset);
    // The order matters, as the trial's flag indexes this array; swapping the two would turn the
    // ratio over.
    SetFunction sets[2] = {pair.reference.set, pair.challenger.set};
    benchmark::DoNotOptimize(sets);
    const std::uint64_t calls = batch_calls(set_case.count);
    PairTicks ticks = time_trials(state, [&](bool challenger) {
        const SetFunction set = sets[challenger];
        return time_batch(calls, [&] { return set(destination, fill_value, set_case.count); });
    });
    if (!sets_correctly(sets[0], blocks, set_case, fill_value) || !sets_correctly(sets[1], blocks, set_case, fill_value)) {
        state.SkipWithError("the block does not hold the value, or a byte around it changed");
        return;
    }
    report_pair(state, ticks, pair_label(pair));
}

void time_move_pair_calls(benchmark::State &state, const MovePair &pair, const PoolCalls &work)
{
    CopyFunction moves[2] = {pair.reference.move, pair.challenger.move};
    time_pool_pair(
        state, moves, work,
        [](CopyFunction move, unsigned char *destination, const unsigned char *source, std::uint32_t size) {
            move(destination, source, size);
        },
        copies_correctly, "a destination does not hold its source after the move", pair_label(pair));
}

void time_set_pair_calls(benchmark::State &state, const SetPair &pair, const PoolCalls &work)
{
    // The template's function type is deduced from this array, so fills and moves share one pool
    // timing.
    SetFunction sets[2] = {pair.reference.set, pair.challenger.set};
    time_pool_pair(
        state, sets, work,
        [](SetFunction set, unsigned char *destination, const unsigned char *, std::uint32_t size) {
            set(destination, fill_value, size);
        },
        sets_correctly_in_pool, "a block does not hold the value after the fill, or a byte around it changed",
        pair_label(pair));
}
