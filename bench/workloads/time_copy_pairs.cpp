/*
 * Hands a pair's two copy functions, reference first, to the shared paired timer, with a lambda
 * that makes one call and copies_correctly as the check.
 */
#include "bench/workloads/time_copy_pairs.h"

void time_copy_pair_calls(benchmark::State &state, const CopyPair &pair, const PoolCalls &work)
{
    CopyFunction copies[2] = {pair.reference.copy, pair.challenger.copy};
    time_pool_pair(
        state, copies, work,
        [](CopyFunction copy, unsigned char *destination, const unsigned char *source, std::uint32_t size) {
            copy(destination, source, size);
        },
        copies_correctly, "a destination does not hold its source after the copy", pair_label(pair));
}
