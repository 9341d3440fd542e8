#include "tools/tune/tune_sweeps.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>

#include "copylib/copylib.h"
#include "driver/read_timestamp.h"
#include "kernels/copy_movsb.h"
#include "measure/compare/comparison.h"
#include "measure/loops/placed_call_loops.h"
#include "measure/threads/team_span.h"
#include "tools/tune/size_text.h"

namespace {

constexpr std::uint64_t never = ~std::uint64_t{0};

void copy_walk(BlockWalk &walk, std::uint64_t size, std::uint64_t copies, CopyFunction copy)
{
    for (std::uint64_t i = 0; i < copies; ++i) {
        copy(walk.destination(), walk.source(), size);
        walk.advance();
    }
}

// Ticks of one timing: every active member copies `copies` blocks of
// `size`, each from its own walk. One member copies on the calling thread:
// waking a team member for every short timing would cost more than the
// timing on a busy machine, and trials must stay short.
double time_walks(ThreadTeam &team, std::vector<BlockWalk> &walks, std::uint64_t size, std::uint64_t copies,
                  CopyFunction copy)
{
    const auto members = static_cast<unsigned>(walks.size());
    if (members == 1) {
        const std::uint64_t start = read_timestamp();
        copy_walk(walks[0], size, copies, copy);
        return static_cast<double>(read_timestamp() - start);
    }
    return static_cast<double>(
        run_spanned(team, members, [&](unsigned member) { copy_walk(walks[member], size, copies, copy); }));
}

std::vector<BlockWalk> walks_for(const TuneSchedule &plan, const CopyPool &pool, std::uint64_t size, unsigned members)
{
    const std::uint64_t slots = slots_per_member(size, plan.outermost_cache);
    std::vector<BlockWalk> walks;
    for (unsigned member = 0; member < members; ++member)
        walks.emplace_back(pool.data() + member * slots * slot_bytes(size), slot_bytes(size), slots);
    return walks;
}

// The routine a strategy copies with, the threshold set for it.
CopyFunction prepare(Strategy strategy, std::uint64_t size, const StrategyRoutines &routines)
{
    set_nontemporal_threshold(strategy == Strategy::nontemporal ? size / 2 : never);
    switch (strategy) {
    case Strategy::string_move: return copy_movsb;
    case Strategy::medium: return routines.medium;
    case Strategy::medium_32: return routines.medium_32;
    case Strategy::ordinary:
    case Strategy::nontemporal: break;
    }
    return routines.variant;
}

// REP MOVSB against the faster store kind of each trial, where all three
// are compared: a call the ratios to the reference do not make.
std::function<std::vector<EffectCall>(const std::vector<std::vector<double>> &)>
string_move_against_stores(const std::vector<Strategy> &strategies, double minimum_effect)
{
    const auto at = [&](Strategy strategy) {
        return static_cast<std::size_t>(std::find(strategies.begin(), strategies.end(), strategy) - strategies.begin());
    };
    const std::size_t ordinary = at(Strategy::ordinary);
    const std::size_t nontemporal = at(Strategy::nontemporal);
    const std::size_t string_move = at(Strategy::string_move);
    if (ordinary == strategies.size() || nontemporal == strategies.size() || string_move == strategies.size())
        return {};
    return [=](const std::vector<std::vector<double>> &times) {
        std::vector<double> stores;
        for (std::size_t t = 0; t < times[ordinary].size(); ++t)
            stores.push_back(std::min(times[ordinary][t], times[nontemporal][t]));
        return std::vector<EffectCall>{
            judge_trials({"stores", "rep_movsb"}, {stores, times[string_move]}, minimum_effect).back().call};
    };
}

// Ticks of one timing of `copy`, the contender's `timing`-th (from 0).
using CopyTiming = std::function<double(CopyFunction copy, std::uint64_t timing)>;

// Every strategy once a trial, in shuffled order, until the intervals
// decide or `budget_seconds` is spent; the rates of every trial (`copies`
// blocks of `size` on each of `members` threads a timing).
SizeRates compare_strategies(const TuneSchedule &plan, const CopyTiming &time_copies, unsigned members,
                             std::uint64_t size, std::uint64_t copies, const std::vector<Strategy> &strategies,
                             const StrategyRoutines &routines, double budget_seconds, std::size_t warmup_trials)
{
    std::vector<Contender> contenders;
    for (const Strategy strategy : strategies) {
        contenders.push_back({strategy_name(strategy), [&, strategy, timing = std::uint64_t{0}]() mutable {
                                  const CopyFunction copy = prepare(strategy, size, routines);
                                  return time_copies(copy, timing++);
                              }});
    }
    ComparisonOptions options;
    options.minimum_effect = plan.minimum_effect;
    options.stopping = {plan.minimum_trials, 1000000, budget_seconds};
    options.seed = std::random_device{}();
    options.warmup_trials = warmup_trials;
    options.also_decide = string_move_against_stores(strategies, plan.minimum_effect);
    const Comparison comparison = compare_contenders(contenders, options);
    set_nontemporal_threshold(0);

    const double bytes = static_cast<double>(members * copies * size);
    SizeRates rates{size, strategies, std::vector<std::vector<double>>(strategies.size())};
    for (std::size_t c = 0; c < strategies.size(); ++c)
        for (const double ticks : comparison.times[c]) rates.rates[c].push_back(ticks > 0 ? bytes / ticks : 0);
    return rates;
}

double seconds_of(const auto &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SizeRates measure_walked_at(const TuneSchedule &plan, ThreadTeam &team, const CopyPool &pool, std::uint64_t size,
                            unsigned members, const std::vector<Strategy> &strategies,
                            const StrategyRoutines &routines, double share)
{
    std::vector<BlockWalk> walks = walks_for(plan, pool, size, members);
    // One pass over the walk, and at least a timing's bytes.
    const std::uint64_t pass = slots_per_member(size, plan.outermost_cache) / 2;
    const std::uint64_t copies = std::max(pass, plan.copies_per_timing(size));
    // One untimed round over every block first: pages the system has set
    // aside since the pool was written (in a virtual machine, the host may)
    // come back before the timing, not during it. Its time says how long a
    // trial takes, and so how long the size may need.
    const double round = seconds_of([&] { time_walks(team, walks, size, pass, prepare(Strategy::ordinary, size, routines)); });
    const double trial = round * static_cast<double>(copies) / static_cast<double>(pass) *
                         static_cast<double>(strategies.size());
    const CopyTiming time_copies = [&](CopyFunction copy, std::uint64_t) {
        return time_walks(team, walks, size, copies, copy);
    };
    return compare_strategies(plan, time_copies, members, size, copies, strategies, routines,
                              std::min(plan.budget_for(trial), share), 0);
}

// One pair of blocks, copied again and again on the calling thread. A call
// takes a few cycles here, and where the timing loop lies moves it by whole
// cycles, differently for each routine (on the AMD EPYC, Zen 5, this
// program's own loop had the medium path at 0.84 of the variant at 129
// bytes, loops at eight placements at 1.33). So each trial times its
// strategies from the loop at one placement, the next trial from the next.
SizeRates measure_hot_at(const TuneSchedule &plan, const CopyPool &pool, std::uint64_t size,
                         const std::vector<Strategy> &strategies, const StrategyRoutines &routines, double share)
{
    const BlockWalk same_blocks(pool.data(), slot_bytes(size), 2);
    unsigned char *destination = same_blocks.destination();
    const unsigned char *source = same_blocks.source();
    // Untimed first copies bring the blocks into the caches.
    for (const Strategy strategy : strategies) prepare(strategy, size, routines)(destination, source, size);
    const std::uint64_t copies = plan.copies_per_timing(size);
    const CopyTiming time_copies = [&](CopyFunction copy, std::uint64_t timing) {
        return static_cast<double>(
            ticks_of_placed_calls(timing % call_loop_placements, copy, destination, source, size, copies));
    };
    return compare_strategies(plan, time_copies, 1, size, copies, strategies, routines,
                              std::min(plan.seconds_per_size, share), 1);
}

} // namespace

RunTime::RunTime(double seconds, std::size_t sizes, double least_per_size)
    : start_(std::chrono::steady_clock::now()), seconds_(seconds), left_(sizes), least_per_size_(least_per_size)
{
}

double RunTime::share() const
{
    if (seconds_ == 0) return std::numeric_limits<double>::infinity();
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return share_of_time_left(seconds_ - spent, left_, least_per_size_);
}

void RunTime::size_done()
{
    if (left_ > 0) --left_;
}

std::vector<SizeRates> measure_walked(const TuneSchedule &plan, ThreadTeam &team, const CopyPool &pool,
                                      unsigned members, const StrategiesAt &strategies,
                                      const StrategyRoutines &routines, RunTime &time, const TuneProgress &progress)
{
    std::vector<SizeRates> sweep;
    for (std::uint64_t size : plan.threshold_sizes) {
        progress("stores, " + std::to_string(members) + (members == 1 ? " thread, " : " threads, ") +
                 size_text(size));
        sweep.push_back(measure_walked_at(plan, team, pool, size, members, strategies(size), routines, time.share()));
        time.size_done();
    }
    return sweep;
}

std::vector<SizeRates> measure_hot(const TuneSchedule &plan, const CopyPool &pool, const StrategiesAt &strategies,
                                   const StrategyRoutines &routines, RunTime &time, const TuneProgress &progress)
{
    std::vector<SizeRates> sweep;
    for (std::uint64_t size : plan.hot_sizes) {
        progress("same blocks, " + size_text(size));
        sweep.push_back(measure_hot_at(plan, pool, size, strategies(size), routines, time.share()));
        time.size_done();
    }
    return sweep;
}
