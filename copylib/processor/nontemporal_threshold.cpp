// The non-temporal threshold: by default half the outermost data cache, with
// 4 MiB when no cache size is known, unless the environment sets it.
#include "copylib/processor/nontemporal_threshold.h"

#include "copylib/copylib.h"
#include "copylib/processor/nontemporal_threshold_default.h"

constinit std::atomic<std::uint64_t> nontemporal_threshold{0};

namespace {

std::uint64_t default_threshold()
{
    return nontemporal_threshold_default().bytes;
}

} // namespace

uint64_t get_nontemporal_threshold(void)
{
    const std::uint64_t current = nontemporal_threshold.load(std::memory_order_relaxed);
    if (current != 0) return current;
    const std::uint64_t threshold = default_threshold();
    nontemporal_threshold.store(threshold, std::memory_order_relaxed);
    return threshold;
}

uint64_t set_nontemporal_threshold(uint64_t count)
{
    if (count != 0) {
        nontemporal_threshold.store(count, std::memory_order_relaxed);
        return count;
    }
    // 0 clears the value, so the getter stores the default again.
    nontemporal_threshold.store(0, std::memory_order_relaxed);
    return get_nontemporal_threshold();
}
