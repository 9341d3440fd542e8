/*
 * Replays a list of calls over a cache pool and derives its per-call and per-byte figures from the
 * time-stamp counter, read before and after the whole loop. The copies are checked only after the
 * timing, so the check costs the figures nothing. A failed check reports an error and returns
 * before any counter is set.
 */
#include "bench/time_calls.h"

#include <algorithm>
#include <cstring>

#include "bench/cache_pool_store.h"
#include "driver/read_timestamp.h"

namespace {

constexpr std::size_t checked_calls = 64;

// Takes a fresh walk over the same pool, so that the pool's own walk does not move. Lists shorter
// than 64 calls are checked whole.
bool copies_correctly(CopyFunction copy, const std::vector<CopyCall> &calls, const CachePool &pool)
{
    PoolWalk walk(pool.walk.half_bytes());
    for (std::size_t i = 0; i < std::min(checked_calls, calls.size()); ++i) {
        const CopyCall &call = calls[i];
        const std::uint64_t slot = walk.next(call.room);
        unsigned char *destination = pool.destinations + slot + call.destination_offset;
        const unsigned char *source = pool.sources + slot + call.source_offset;
        // Clears the slot first, since the timed replay may already have left the right bytes
        // there.
        std::memset(pool.destinations + slot, 0, call.room);
        copy(destination, source, call.size);
        if (std::memcmp(destination, source, call.size) != 0) return false;
    }
    return true;
}

} // namespace

void time_calls(benchmark::State &state, const CopyRoutine &routine, const PoolCalls &work)
{
    const CachePool pool = cache_pool(work.level, work.pool_bytes);
    const std::vector<CopyCall> &calls = *work.calls;
    // Opaque to the compiler: the call can be neither inlined nor dropped.
    CopyFunction copy = routine.copy;
    benchmark::DoNotOptimize(copy);
    PoolWalk walk = pool.walk;

    const std::uint64_t start = read_timestamp();
    for (auto _ : state) {
        for (const CopyCall &call : calls) {
            const std::uint64_t slot = walk.next(call.room);
            copy(pool.destinations + slot + call.destination_offset, pool.sources + slot + call.source_offset,
                 call.size);
        }
        benchmark::ClobberMemory();
    }
    // Counts at least 1 tick, so that the division by ticks below never meets zero.
    const std::uint64_t ticks = std::max<std::uint64_t>(read_timestamp() - start, 1);
    pool.walk = walk;

    if (!copies_correctly(copy, calls, pool)) {
        state.SkipWithError("a destination does not hold its source after the copy");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double call_count = iterations * static_cast<double>(calls.size());
    const double bytes = iterations * static_cast<double>(bytes_copied(calls));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // With 100 iterations of 1,000 calls in 5,000,000 ticks, this gives 50.
    state.counters["ticks_per_call"] = static_cast<double>(ticks) / call_count;
    state.counters["bytes_per_tick"] = bytes / static_cast<double>(ticks);
    state.counters["calls_per_second"] = benchmark::Counter(call_count, benchmark::Counter::kIsRate);
    state.SetLabel(routine.label);
}
