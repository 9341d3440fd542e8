/*
 * Times compares in two ways: a batch of equal calls on one hot pair, or a window of drawn calls
 * laid over a cache-level pool. Each iteration adds its own timestamp difference to a list, and
 * the median of the list gives the figures, so a few disturbed iterations hardly move them. Pair
 * benchmarks time both routines within one iteration on the same blocks. The answers are checked
 * outside the timestamped stretch, and a wrong one replaces the figures with an error.
 */
#include "bench/compare/time_compares.h"

#include <algorithm>

#include "bench/memory/copy_blocks.h"
#include "bench/paired/paired_trials.h"
#include "bench/compare/compare_pool_store.h"
#include "bench/workloads/median_ticks.h"
#include "driver/read_timestamp.h"

namespace {

// Bytes of calls a fixed-size timing makes: long enough for the counter's
// cost to be a small part of it, short enough that a spell of the host
// rarely splits a trial.
constexpr std::uint64_t batch_bytes = std::uint64_t{1} << 18;
// The calls of a window checked after the timing.
constexpr std::size_t checked_calls = 64;

std::uint64_t batch_calls(std::uint32_t count)
{
    // A count of 64 gives 4096 calls, a count of 1 MiB a single one; the inner max avoids a
    // division by 0.
    return std::max<std::uint64_t>(1, batch_bytes / std::max<std::uint32_t>(count, 1));
}

// The hot blocks of a case: the first at a page start, the second at the
// start of the next span, prepared.
struct HotPair {
    // Both pointers lead into the blocks that blocks_with_room keeps; the pair owns nothing.
    const unsigned char *first;
    unsigned char *second;
};

HotPair hot_pair(const CompareCase &compare_case)
{
    // At least one byte is asked for, even for a count of 0.
    const CopyBlocks &blocks = blocks_with_room(std::max<std::uint32_t>(compare_case.count, 1));
    HotPair pair{blocks.source(0), blocks.destination(0)};
    prepare_pair(pair.first, pair.second, compare_case.count, difference_at(compare_case.place, compare_case.count));
    return pair;
}

// Ticks of `calls` calls; the answers feed a sum the compiler must keep.
std::uint64_t time_batch(CompareFunction routine, const HotPair &pair, std::uint32_t count, std::uint64_t calls)
{
    int answers = 0;
    const std::uint64_t start = read_timestamp();
    for (std::uint64_t i = 0; i < calls; ++i) {
        answers += routine(pair.first, pair.second, count);
        // Inside the loop, so that the sum is needed after each call and the calls cannot be
        // folded into one.
        benchmark::DoNotOptimize(answers);
    }
    return read_timestamp() - start;
}

// Like time_batch, but each call has its own blocks and size. The window must already be placed,
// as preparing it here would be timed too.
std::uint64_t replay(CompareFunction routine, const std::vector<PlacedCompare> &placed)
{
    int answers = 0;
    const std::uint64_t start = read_timestamp();
    for (const PlacedCompare &call : placed) {
        answers += routine(call.first, call.second, call.size);
        benchmark::DoNotOptimize(answers);
    }
    return read_timestamp() - start;
}

bool window_answers_rightly(CompareFunction routine, bool ordered, const std::vector<PlacedCompare> &placed)
{
    // The byte loop is slow on long windows, so only the leading 64 calls, or fewer if the window
    // is shorter, are checked.
    const std::size_t checked = std::min(placed.size(), checked_calls);
    return std::all_of(placed.begin(), placed.begin() + static_cast<long>(checked), [&](const PlacedCompare &call) {
        return answers_rightly(routine, ordered, call.first, call.second, call.size);
    });
}

// `calls` and `bytes` are those of one batch. With 4096 calls of 64 bytes and a median of 40960
// ticks, it reports 10 ticks per call and 6.4 bytes per tick.
void report_single(benchmark::State &state, std::vector<std::uint64_t> &ticks, double calls, double bytes,
                   const std::string &label)
{
    // No timing was taken, so there is no median to report.
    if (ticks.empty()) return;
    const double median = static_cast<double>(median_ticks(ticks));
    state.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * bytes));
    state.counters["ticks_per_call"] = median / calls;
    state.counters["bytes_per_tick"] = bytes / median;
    state.SetLabel(label);
}

// The pair's counters and label, as every family's pairs report them.
void report_compare_pair(benchmark::State &state, PairTicks &ticks, const ComparePair &pair)
{
    report_pair(state, ticks, pair.challenger.label + " over " + pair.reference.name);
}

// One trial: time_one(function) for each side, who goes first alternating.
template <class TimeOne>
void time_trial(PairTicks &ticks, bool challenger_first, const ComparePair &pair, TimeOne &&time_one)
{
    // Swapping who goes first spreads any advantage of the second place, such as warmer caches,
    // over both sides.
    const CompareFunction first = challenger_first ? pair.challenger.function : pair.reference.function;
    const CompareFunction second = challenger_first ? pair.reference.function : pair.challenger.function;
    const std::uint64_t first_ticks = time_one(first);
    const std::uint64_t second_ticks = time_one(second);
    // Filed by role, not by turn, so that equal positions in the two lists belong to the same
    // trial.
    ticks.challenger.push_back(challenger_first ? first_ticks : second_ticks);
    ticks.reference.push_back(challenger_first ? second_ticks : first_ticks);
}

constexpr const char *wrong_answer = "the routine's answer does not agree with the bytes";

} // namespace

void time_compare(benchmark::State &state, const CompareRoutine &routine, const CompareCase &compare_case)
{
    const HotPair pair = hot_pair(compare_case);
    const std::uint64_t calls = batch_calls(compare_case.count);
    std::vector<std::uint64_t> ticks;
    for (auto _ : state) ticks.push_back(time_batch(routine.function, pair, compare_case.count, calls));
    // The blocks are only read by the timed calls, so one check after the loop covers all the
    // batches.
    if (!answers_rightly(routine.function, routine.ordered, pair.first, pair.second, compare_case.count)) {
        state.SkipWithError(wrong_answer);
        return;
    }
    report_single(state, ticks, static_cast<double>(calls), static_cast<double>(calls * compare_case.count),
                  routine.label);
}

void time_compare_pair(benchmark::State &state, const ComparePair &pair, const CompareCase &compare_case)
{
    const HotPair blocks = hot_pair(compare_case);
    const std::uint64_t calls = batch_calls(compare_case.count);
    PairTicks ticks;
    bool challenger_first = true;
    for (auto _ : state) {
        time_trial(ticks, challenger_first, pair, [&](CompareFunction routine) {
            return time_batch(routine, blocks, compare_case.count, calls);
        });
        challenger_first = !challenger_first;
    }
    // Both routines have to be right, as a ratio against a wrong one means nothing.
    for (const CompareRoutine *routine : {&pair.reference, &pair.challenger}) {
        if (!answers_rightly(routine->function, routine->ordered, blocks.first, blocks.second, compare_case.count)) {
            state.SkipWithError(wrong_answer);
            return;
        }
    }
    report_compare_pair(state, ticks, pair);
}

void time_compare_calls(benchmark::State &state, const CompareRoutine &routine, const ComparePoolCalls &work)
{
    const ComparePool pool = compare_pool(work.level, work.pool_bytes, work.largest_room);
    // Only the cold level starts with its blocks flushed from the caches.
    const bool flush = work.level == PoolLevel::cold;
    std::vector<PlacedCompare> placed;
    placed.reserve(work.calls->size());
    // `next` lives across iterations, so successive windows move on through the sequence and wrap
    // at its end instead of repeating the first one.
    std::uint64_t next = 0, calls = 0, bytes = 0;
    std::vector<std::uint64_t> per_call_ticks;
    bool right = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Copying the blocks and flushing them happen while the clock is paused, and before replay
        // takes its first timestamp.
        place_window(*work.calls, next, pool, flush, placed);
        state.ResumeTiming();
        const std::uint64_t ticks = replay(routine.function, placed);
        // Windows differ in length: the median is taken per call, scaled.
        per_call_ticks.push_back(ticks * 1024 / std::max<std::size_t>(placed.size(), 1));
        calls += placed.size();
        for (const PlacedCompare &call : placed) bytes += call.size;
        // Follows the replay, since checking first would pull the blocks into the caches. After
        // one wrong window the rest are not checked.
        if (right && !window_answers_rightly(routine.function, routine.ordered, placed)) right = false;
    }
    if (!right) {
        state.SkipWithError(wrong_answer);
        return;
    }
    if (per_call_ticks.empty() || calls == 0) return;
    // Undoes the scaling by 1024, which keeps fractions in whole numbers: 3000 ticks over 400
    // calls are stored as 7680 and come out as 7.5, not 7.
    const double ticks_per_call = static_cast<double>(median_ticks(per_call_ticks)) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["ticks_per_call"] = ticks_per_call;
    // Mean bytes per call over the median ticks per call: 100 bytes at 7.5 ticks give about 13.3.
    state.counters["bytes_per_tick"] = static_cast<double>(bytes) / static_cast<double>(calls) / ticks_per_call;
    state.counters["calls_per_window"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
    state.SetLabel(routine.label);
}

void time_compare_pair_calls(benchmark::State &state, const ComparePair &pair, const ComparePoolCalls &work)
{
    const ComparePool pool = compare_pool(work.level, work.pool_bytes, work.largest_room);
    const bool flush = work.level == PoolLevel::cold;
    std::vector<PlacedCompare> placed;
    placed.reserve(work.calls->size());
    std::uint64_t next = 0;
    PairTicks ticks;
    bool challenger_first = true, right = true;
    for (auto _ : state) {
        state.PauseTiming();
        place_window(*work.calls, next, pool, flush, placed);
        state.ResumeTiming();
        time_trial(ticks, challenger_first, pair, [&](CompareFunction routine) {
            // Taken before the flush below, so the flush is not part of the result.
            const std::uint64_t replay_ticks = replay(routine, placed);
            // The cold pool's second replay would find the blocks the first
            // one fetched: flushed again between them.
            if (flush) {
                state.PauseTiming();
                flush_window(placed);
                state.ResumeTiming();
            }
            return replay_ticks;
        });
        challenger_first = !challenger_first;
        // Waits until both sides are timed, because the check reads the blocks and would warm them
        // for the second replay.
        for (const CompareRoutine *routine : {&pair.reference, &pair.challenger}) {
            if (right && !window_answers_rightly(routine->function, routine->ordered, placed)) right = false;
        }
    }
    if (!right) {
        state.SkipWithError(wrong_answer);
        return;
    }
    report_compare_pair(state, ticks, pair);
}
