/*
 * Hands one copy routine to the shared pool timing as two lambdas, one making a single call and
 * one running copies_correctly over the first calls, together with the text to report when that
 * check fails.
 */
#include "bench/workloads/time_calls.h"

#include <algorithm>
#include <cstring>

#include "bench/workloads/pool_replay.h"

bool copies_correctly(CopyFunction copy, const std::vector<CopyCall> &calls, const CachePool &pool)
{
    PoolWalk walk(pool.walk.half_bytes());
    // A list shorter than checked_calls is checked whole, and an empty one passes.
    for (std::size_t i = 0; i < std::min(checked_calls, calls.size()); ++i) {
        const CopyCall &call = calls[i];
        const std::uint64_t slot = walk.next(call.room);
        unsigned char *destination = pool.destinations + slot + call.destination_offset;
        const unsigned char *source = pool.sources + slot + call.source_offset;
        // Clears the slot's whole room before the copy, since bytes left by an earlier call could
        // match the source and let a routine that writes nothing pass.
        std::memset(pool.destinations + slot, 0, call.room);
        copy(destination, source, call.size);
        if (std::memcmp(destination, source, call.size) != 0) return false;
    }
    return true;
}

void time_calls(benchmark::State &state, const CopyRoutine &routine, const PoolCalls &work)
{
    // Opaque to the compiler: the call can be neither inlined nor dropped.
    CopyFunction copy = routine.copy;
    benchmark::DoNotOptimize(copy);
    time_pool_calls(
        state, work, [copy](unsigned char *destination, const unsigned char *source, std::uint32_t size) {
            copy(destination, source, size);
        },
        [copy](const std::vector<CopyCall> &calls, const CachePool &pool) {
            return copies_correctly(copy, calls, pool);
        },
        "a destination does not hold its source after the copy", routine.label);
}
