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

SizeSamples measure_store_kinds_at(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool, std::uint64_t size,
                                   unsigned members)
{
    std::vector<BlockWalk> walks = walks_for(plan, pool, size, members);
    const std::uint64_t copies = plan.copies_per_repetition(size);
    SizeSamples samples{size, {}, {}};
    // One untimed round over every block first: pages the system has set
    // aside since the pool was written (in a virtual machine, the host may)
    // come back before the timing, not during it.
    set_nontemporal_threshold(never);
    time_walks(team, walks, size, slots_per_member(size, plan.outermost_cache) / 2, fast_copy);
    const int repetitions = plan.repetitions(size);
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        // Taking turns at going first spreads any drift over both kinds.
        for (int turn = 0; turn < 2; ++turn) {
            const bool nontemporal = (turn + repetition) % 2 == 1;
            set_nontemporal_threshold(nontemporal ? size / 2 : never);
            (nontemporal ? samples.second : samples.first)
                .push_back(time_walks(team, walks, size, copies, fast_copy));
        }
    }
    set_nontemporal_threshold(0);
    return samples;
}

SizeSamples measure_string_move_at(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool, std::uint64_t size)
{
    // One pair of blocks: the walk never moves on.
    std::vector<BlockWalk> same_blocks{BlockWalk(pool.data(), slot_bytes(size), 2)};
    const std::uint64_t copies = plan.copies_per_repetition(size);
    SizeSamples samples{size, {}, {}};
    // Untimed first copies bring the blocks into the caches.
    time_walks(team, same_blocks, size, 1, fast_copy);
    time_walks(team, same_blocks, size, 1, copy_movsb);
    for (int repetition = 0; repetition < plan.repetitions_small; ++repetition) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool string_move = (turn + repetition) % 2 == 1;
            (string_move ? samples.second : samples.first)
                .push_back(time_walks(team, same_blocks, size, copies, string_move ? copy_movsb : fast_copy));
        }
    }
    return samples;
}

} // namespace

std::vector<SizeSamples> measure_store_kinds(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                             unsigned members, const TuneProgress &progress)
{
    std::vector<SizeSamples> sweep;
    for (std::uint64_t size : plan.threshold_sizes) {
        progress("stores, " + std::to_string(members) + (members == 1 ? " thread, " : " threads, ") +
                 size_text(size));
        sweep.push_back(measure_store_kinds_at(plan, team, pool, size, members));
    }
    return sweep;
}

std::vector<SizeSamples> measure_string_move(const TunePlan &plan, ThreadTeam &team, const CopyPool &pool,
                                             const TuneProgress &progress)
{
    set_nontemporal_threshold(0);
    std::vector<SizeSamples> sweep;
    for (std::uint64_t size : plan.string_move_sizes) {
        progress("string move, " + size_text(size));
        sweep.push_back(measure_string_move_at(plan, team, pool, size));
    }
    return sweep;
}
