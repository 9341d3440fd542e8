#include "bench/workloads/copy_sequence.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr std::uint32_t line_size = 64;

std::uint32_t call_room(std::uint32_t size, std::uint32_t larger_offset)
{
    return (larger_offset + size + line_size - 1) / line_size * line_size;
}

std::uint64_t largest_size(const SizeDistribution &distribution)
{
    const std::vector<double> &probabilities = distribution.probabilities;
    std::uint64_t size = probabilities.empty() ? 0 : probabilities.size() - 1;
    while (size > 0 && probabilities[size] == 0) --size;
    return size;
}

// A uniform number in [0, 1) from the top 53 bits of one output.
double unit_interval(std::uint64_t bits)
{
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

std::vector<double> cumulative(const std::vector<double> &probabilities)
{
    std::vector<double> sums(probabilities.size());
    std::partial_sum(probabilities.begin(), probabilities.end(), sums.begin());
    return sums;
}

// The size whose cumulative probability first exceeds u; sizes of
// probability 0 share their predecessor's sum and so are never chosen.
std::uint32_t size_at(const std::vector<double> &sums, double u, std::uint64_t largest)
{
    const double scaled = u * sums.back(); // the sums end near 1, not exactly at it
    const auto found = std::upper_bound(sums.begin(), sums.end(), scaled);
    // Rounding can carry scaled up to the last sum: the largest size is meant.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(found - sums.begin(), largest));
}

} // namespace

std::vector<CopyCall> draw_copy_sequence(const SizeDistribution &distribution, std::uint64_t length,
                                         std::uint64_t seed)
{
    const std::vector<double> sums = cumulative(distribution.probabilities);
    const std::uint64_t largest = largest_size(distribution);
    std::mt19937_64 generator(seed);
    std::vector<CopyCall> calls;
    calls.reserve(length);
    for (std::uint64_t i = 0; i < length; ++i) {
        const std::uint32_t size = size_at(sums, unit_interval(generator()), largest);
        const std::uint64_t offset_bits = generator();
        const auto destination_offset = static_cast<std::uint8_t>(offset_bits & largest_call_offset);
        const auto source_offset = static_cast<std::uint8_t>((offset_bits >> 6) & largest_call_offset);
        calls.push_back({size, call_room(size, std::max(destination_offset, source_offset)), destination_offset,
                         source_offset});
    }
    return calls;
}

std::uint64_t largest_call_room(const SizeDistribution &distribution)
{
    return call_room(static_cast<std::uint32_t>(largest_size(distribution)), largest_call_offset);
}

std::uint64_t bytes_copied(const std::vector<CopyCall> &calls)
{
    return std::accumulate(calls.begin(), calls.end(), std::uint64_t{0},
                           [](std::uint64_t total, const CopyCall &call) { return total + call.size; });
}
