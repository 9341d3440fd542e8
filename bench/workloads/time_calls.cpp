#include "bench/workloads/time_calls.h"

#include <algorithm>
#include <cstring>

#include "bench/workloads/cache_pool_store.h"
#include "bench/workloads/median_ticks.h"
#include "driver/read_timestamp.h"

namespace {

constexpr std::size_t checked_calls = 64;

bool copies_correctly(CopyFunction copy, const std::vector<CopyCall> &calls, const CachePool &pool)
{
    PoolWalk walk(pool.walk.half_bytes());
    for (std::size_t i = 0; i < std::min(checked_calls, calls.size()); ++i) {
        const CopyCall &call = calls[i];
        const std::uint64_t slot = walk.next(call.room);
        unsigned char *destination = pool.destinations + slot + call.destination_offset;
        const unsigned char *source = pool.sources + slot + call.source_offset;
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
    std::vector<std::uint64_t> iteration_ticks;
    iteration_ticks.reserve(static_cast<std::size_t>(state.max_iterations));

    for (auto _ : state) {
        const std::uint64_t start = read_timestamp();
        for (const CopyCall &call : calls) {
            const std::uint64_t slot = walk.next(call.room);
            copy(pool.destinations + slot + call.destination_offset, pool.sources + slot + call.source_offset,
                 call.size);
        }
        benchmark::ClobberMemory();
        iteration_ticks.push_back(read_timestamp() - start);
    }
    pool.walk = walk;

    if (!copies_correctly(copy, calls, pool)) {
        state.SkipWithError("a destination does not hold its source after the copy");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double calls_per_iteration = static_cast<double>(calls.size());
    const double bytes_per_iteration = static_cast<double>(bytes_copied(calls));
    const double ticks = static_cast<double>(median_ticks(iteration_ticks));
    state.SetBytesProcessed(static_cast<std::int64_t>(iterations * bytes_per_iteration));
    state.counters["ticks_per_call"] = ticks / calls_per_iteration;
    state.counters["bytes_per_tick"] = bytes_per_iteration / ticks;
    state.counters["calls_per_second"] =
        benchmark::Counter(iterations * calls_per_iteration, benchmark::Counter::kIsRate);
    state.SetLabel(routine.label);
}
