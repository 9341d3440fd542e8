#include "tools/tune/tune_sweeps.h"

#include "copylib/copylib.h"
#include "kernels/copy_movsb.h"
#include "measure/threads/team_span.h"
#include "tools/tune/size_text.h"

namespace {

constexpr std::uint64_t never = ~std::uint64_t{0};

// Bytes per tick of one repetition: every active member copies `copies`
// blocks of `size`, each from its own walk.
double time_walks(ThreadTeam &team, std::vector<BlockWalk> &walks, std::uint64_t size, std::uint64_t copies,
                  CopyFunction copy)
{
    const auto members = static_cast<unsigned>(walks.size());
    const std::uint64_t ticks = run_spanned(team, members, [&](unsigned member) {
        BlockWalk &walk = walks[member];
        for (std::uint64_t i = 0; i < copies; ++i) {
            copy(walk.destination(), walk.source(), size);
            walk.advance();
        }
    });
    return ticks == 0 ? 0 : static_cast<double>(members * copies * size) / static_cast<double>(ticks);
}

std::vector<BlockWalk> walks_for(const TunePlan &plan, const CopyPool &pool, std::uint64_t size, unsigned members)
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

// Every strategy in each repetition, the first of them moving on by one
// each time, so that any drift falls on all alike.
SizeRates time_strategies(ThreadTeam &team, std::vector<BlockWalk> &walks, std::uint64_t size,
                          std::uint64_t copies, int repetitions, std::vector<Strategy> strategies,
                          const StrategyRoutines &routines)
{
    SizeRates rates{size, strategies, std::vector<std::vector<double>>(strategies.size())};
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        for (std::size_t turn = 0; turn < strategies.size(); ++turn) {
            const std::size_t which = (turn + static_cast<std::size_t>(repetition)) % strategies.size();
            const CopyFunction copy = prepare(strategies[which], size, routines);
            rates.rates[which].push_back(time_walks(team, walks, size, copies, copy));
        }
    }
    set_nontemporal_threshold(0);
    return rates;
}

SizeRates measure_walked_at(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool, std::uint64_t size,
                            unsigned members, const std::vector<Strategy> &strategies,
                            const StrategyRoutines &routines)
{
    std::vector<BlockWalk> walks = walks_for(plan, pool, size, members);
    // One untimed round over every block first: pages the system has set
    // aside since the pool was written (in a virtual machine, the host may)
    // come back before the timing, not during it.
    time_walks(team, walks, size, slots_per_member(size, plan.outermost_cache) / 2,
               prepare(Strategy::ordinary, size, routines));
    return time_strategies(team, walks, size, plan.copies_per_repetition(size), plan.repetitions(size), strategies,
                           routines);
}

SizeRates measure_hot_at(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool, std::uint64_t size,
                         const std::vector<Strategy> &strategies, const StrategyRoutines &routines)
{
    // One pair of blocks: the walk never moves on.
    std::vector<BlockWalk> same_blocks{BlockWalk(pool.data(), slot_bytes(size), 2)};
    // Untimed first copies bring the blocks into the caches.
    for (const Strategy strategy : strategies) time_walks(team, same_blocks, size, 1, prepare(strategy, size, routines));
    return time_strategies(team, same_blocks, size, plan.copies_per_repetition(size), plan.repetitions_small,
                           strategies, routines);
}

} // namespace

std::vector<SizeRates> measure_walked(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                      unsigned members, bool with_string_move, const StrategyRoutines &routines,
                                      const TuneProgress &progress)
{
    std::vector<Strategy> strategies{Strategy::ordinary, Strategy::nontemporal};
    if (with_string_move) strategies.push_back(Strategy::string_move);
    std::vector<SizeRates> sweep;
    for (std::uint64_t size : plan.threshold_sizes) {
        progress("stores, " + std::to_string(members) + (members == 1 ? " thread, " : " threads, ") +
                 size_text(size));
        sweep.push_back(measure_walked_at(plan, team, pool, size, members, strategies, routines));
    }
    return sweep;
}

std::vector<SizeRates> measure_hot(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                   const StrategyRoutines &routines, std::uint64_t medium_top,
                                   const TuneProgress &progress)
{
    std::vector<SizeRates> sweep;
    for (std::uint64_t size : plan.hot_sizes) {
        progress("same blocks, " + size_text(size));
        std::vector<Strategy> strategies{Strategy::ordinary, Strategy::string_move};
        if (routines.medium != nullptr && size <= medium_top) strategies.push_back(Strategy::medium);
        if (routines.medium_32 != nullptr && size <= medium_top) strategies.push_back(Strategy::medium_32);
        sweep.push_back(measure_hot_at(plan, team, pool, size, strategies, routines));
    }
    return sweep;
}
