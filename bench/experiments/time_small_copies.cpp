/*
 * Times one routine on a replayed call sequence in a cache-state pool, then checks that it copies.
 * time_small_copies takes the pool, continues the level's walk from where the previous benchmark
 * left it, and turns each call into a pair of addresses through next_slot and blocks_of. The kept
 * walks are static state changed without a lock, so these benchmarks must not run on several
 * threads at once.
 */
#include "bench/experiments/time_small_copies.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "bench/workloads/cache_pool_store.h"
#include "bench/workloads/median_ticks.h"
#include "driver/read_timestamp.h"

namespace {

constexpr std::size_t checked_calls = 64;

// One walk per pool, carried from one benchmark to the next whatever their
// shape, so that the cold pool stays cold.
PoolWalk &level_walk(PoolLevel level, std::uint64_t half_bytes)
{
    // A level's walk is created on first use with that call's half_bytes and later values are
    // ignored, so a level has to keep one pool size through the run.
    static std::array<std::optional<PoolWalk>, pool_levels.size()> walks;
    std::optional<PoolWalk> &walk = walks[static_cast<std::size_t>(level)];
    if (!walk) walk.emplace(walk_within(half_bytes));
    return *walk;
}

struct CallBlocks {
    unsigned char *destination;
    const unsigned char *source;
};

CallBlocks blocks_of(const CachePool &pool, const WalkSlot &slot, const CopyCall &call)
{
    return {pool.destinations + slot.destination + call.destination_offset,
            pool.sources + slot.source + call.source_offset};
}

bool copies_correctly(CopyFunction copy, const std::vector<CopyCall> &calls, const CachePool &pool, WalkShape shape)
{
    // A fresh walk leaves the kept one where the timing stopped.
    PoolWalk walk = walk_within(pool.walk.half_bytes());
    for (std::size_t i = 0; i < std::min(checked_calls, calls.size()); ++i) {
        const CopyCall &call = calls[i];
        const WalkSlot slot = next_slot(shape, walk, call.room);
        const CallBlocks blocks = blocks_of(pool, slot, call);
        // Clearing stops bytes left by the timed copies from passing as this call's result.
        std::memset(pool.destinations + slot.destination, 0, call.room);
        copy(blocks.destination, blocks.source, call.size);
        if (std::memcmp(blocks.destination, blocks.source, call.size) != 0) return false;
    }
    return true;
}

} // namespace

void time_small_copies(benchmark::State &state, const ExperimentRoutine &routine, const SmallCopyWork &work)
{
    const CachePool pool = cache_pool(work.level, work.pool_bytes);
    const std::vector<CopyCall> &calls = *work.calls;
    CopyFunction copy = routine.copy;
    // Hides the pointer's value from the optimizer, so the calls stay indirect and cannot be
    // specialised for one routine.
    benchmark::DoNotOptimize(copy);
    PoolWalk &kept_walk = level_walk(work.level, pool.walk.half_bytes());
    PoolWalk walk = kept_walk;
    std::vector<std::uint64_t> iteration_ticks;
    // Reserved up front so that push_back does not reallocate between timed iterations.
    iteration_ticks.reserve(static_cast<std::size_t>(state.max_iterations));

    for (auto _ : state) {
        const std::uint64_t start = read_timestamp();
        for (const CopyCall &call : calls) {
            const CallBlocks blocks = blocks_of(pool, next_slot(work.shape, walk, call.room), call);
            copy(blocks.destination, blocks.source, call.size);
        }
        benchmark::ClobberMemory();
        iteration_ticks.push_back(read_timestamp() - start);
    }
    kept_walk = walk;

    if (!copies_correctly(copy, calls, pool, work.shape)) {
        state.SkipWithError("a destination does not hold its source after the copy");
        return;
    }
    const double calls_per_iteration = static_cast<double>(calls.size());
    const double ticks = static_cast<double>(median_ticks(iteration_ticks));
    state.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) *
                                                      static_cast<double>(bytes_copied(calls))));
    // A median of 50000 ticks over 1000 calls gives 50 ticks per call.
    state.counters["ticks_per_call"] = ticks / calls_per_iteration;
    state.SetLabel(routine.label);
}
