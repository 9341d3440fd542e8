/*
 * Draws each call's size, first difference and offsets by looking one random number up in the
 * running sums of the probabilities and deriving the rest from further outputs of one generator.
 * The order and number of those outputs fix the sequence, so a draw added, dropped or moved
 * changes the calls after it.
 */
#include "bench/compare/compare_calls.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr std::uint32_t line_size = 64;
constexpr std::uint32_t largest_offset = 63;

std::uint32_t call_room(std::uint32_t size, std::uint32_t larger_offset)
{
    // Rounds up to whole lines: offset 10 and size 100 give (110 + 63) / 64 = 2 lines, 128 bytes.
    return (larger_offset + size + line_size - 1) / line_size * line_size;
}

// A uniform number in [0, 1) from the top 53 bits of one output.
double unit_interval(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

} // namespace

std::vector<CompareCall> draw_compare_sequence(const CompareDistribution &distribution, std::uint64_t length,
                                               std::uint64_t seed)
{
    std::vector<double> sums(distribution.sizes.size());
    std::transform_inclusive_scan(distribution.sizes.begin(), distribution.sizes.end(), sums.begin(), std::plus<>(),
                                  [](const CompareSize &size) { return size.probability; });
    std::mt19937_64 generator(seed);
    std::vector<CompareCall> calls;
    calls.reserve(length);
    for (std::uint64_t i = 0; i < length; ++i) {
        const double scaled = unit_interval(generator()) * sums.back();
        // The first sum above the number wins: with sums 0.25 and 1, 0.2 picks the first size and
        // 0.25 the second.
        const auto found = std::upper_bound(sums.begin(), sums.end(), scaled);
        // Rounding can carry `scaled` up to the last sum: the largest size is meant.
        const std::size_t index = std::min<std::size_t>(found - sums.begin(), sums.size() - 1);
        const std::uint32_t size = distribution.sizes[index].size;
        // A size of 0 takes no output for this choice, so such a call uses three outputs instead
        // of four.
        const bool equal = size == 0 || unit_interval(generator()) < equal_share;
        const std::uint64_t position_bits = generator();
        const auto difference = equal ? size : static_cast<std::uint32_t>(unit_interval(position_bits) * size);
        const std::uint64_t offset_bits = generator();
        const auto first_offset = static_cast<std::uint8_t>(offset_bits & largest_offset);
        const auto second_offset = static_cast<std::uint8_t>((offset_bits >> 6) & largest_offset);
        calls.push_back({size, std::min(difference, size), call_room(size, std::max(first_offset, second_offset)),
                         first_offset, second_offset});
    }
    return calls;
}

std::uint64_t largest_compare_room(const CompareDistribution &distribution)
{
    // Relies on the sizes being ascending, so that the last is the largest.
    return distribution.sizes.empty() ? 0 : call_room(distribution.sizes.back().size, largest_offset);
}

std::uint64_t bytes_compared(const std::vector<CompareCall> &calls)
{
    return std::accumulate(calls.begin(), calls.end(), std::uint64_t{0},
                           [](std::uint64_t total, const CompareCall &call) { return total + call.size; });
}
