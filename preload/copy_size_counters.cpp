#include "preload/copy_size_counters.h"

namespace {

constinit std::atomic<std::uint64_t> exact_counts[largest_exact_size + 1] = {};
constinit std::atomic<std::uint64_t> large_counts[large_bucket_count] = {};
constinit std::atomic<std::uint64_t> large_bytes{0};

} // namespace

void count_copy(std::uint64_t size)
{
    if (size <= largest_exact_size) {
        exact_counts[size].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    large_counts[large_bucket_of(size)].fetch_add(1, std::memory_order_relaxed);
    large_bytes.fetch_add(size, std::memory_order_relaxed);
}

void take_counts(CopySizeCounts &counts)
{
    for (std::uint64_t size = 0; size <= largest_exact_size; ++size) {
        counts.exact[size] = exact_counts[size].load(std::memory_order_relaxed);
    }
    for (int bucket = 0; bucket < large_bucket_count; ++bucket) {
        counts.large[bucket] = large_counts[bucket].load(std::memory_order_relaxed);
    }
    counts.large_bytes = large_bytes.load(std::memory_order_relaxed);
}

void clear_counts()
{
    for (auto &count : exact_counts) count.store(0, std::memory_order_relaxed);
    for (auto &count : large_counts) count.store(0, std::memory_order_relaxed);
    large_bytes.store(0, std::memory_order_relaxed);
}
