/*
 * Keeps one static row of atomic counters per call family, which count_call adds to, take_counts
 * copies out and clear_counts zeroes. Relaxed order loses no increment, but a copy taken while
 * other threads count may mix earlier and later calls.
 */
#include "preload/copy_size_counters.h"

#include <iterator>

namespace {

struct AtomicSizeCounts {
    std::atomic<std::uint64_t> exact[largest_exact_size + 1];
    std::atomic<std::uint64_t> large[large_bucket_count];
    std::atomic<std::uint64_t> large_bytes;
};

// Zero-initialised data: a family's pages are touched only once it is used.
constinit AtomicSizeCounts family_counts[std::size(call_families)] = {};

// The enumerator's value is the row's index, so the values must stay below the length of
// call_families.
AtomicSizeCounts &counts_of(CallFamily family) { return family_counts[static_cast<unsigned>(family)]; }

} // namespace

void count_call(CallFamily family, std::uint64_t size)
{
    AtomicSizeCounts &counts = counts_of(family);
    if (size <= largest_exact_size) {
        counts.exact[size].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // A size of 100000 lies between 65536 and 131072 and goes to bucket 16. The bucket forgets the
    // exact size, so large_bytes keeps the sum.
    counts.large[large_bucket_of(size)].fetch_add(1, std::memory_order_relaxed);
    counts.large_bytes.fetch_add(size, std::memory_order_relaxed);
}

void take_counts(CallFamily family, CopySizeCounts &counts)
{
    const AtomicSizeCounts &source = counts_of(family);
    for (std::uint64_t size = 0; size <= largest_exact_size; ++size) {
        counts.exact[size] = source.exact[size].load(std::memory_order_relaxed);
    }
    for (int bucket = 0; bucket < large_bucket_count; ++bucket) {
        counts.large[bucket] = source.large[bucket].load(std::memory_order_relaxed);
    }
    counts.large_bytes = source.large_bytes.load(std::memory_order_relaxed);
}

void clear_counts()
{
    for (AtomicSizeCounts &family : family_counts) {
        for (auto &count : family.exact) count.store(0, std::memory_order_relaxed);
        for (auto &count : family.large) count.store(0, std::memory_order_relaxed);
        family.large_bytes.store(0, std::memory_order_relaxed);
    }
}
