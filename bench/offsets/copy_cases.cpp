/*
 * Lists the byte counts and block offsets that the copy benchmarks run through.
 */
#include "bench/offsets/copy_cases.h"

namespace {

constexpr unsigned largest_power = 28; // 256 MiB

// The odd size near the middle of 2^power and 2^(power + 1).
constexpr std::uint64_t odd_size_after(unsigned power)
{
    // For power 3: 24 >> 1 is 12, and the low bit makes it 13.
    return ((std::uint64_t{3} << power) >> 1) | 1;
}

} // namespace

std::vector<std::uint64_t> copy_counts()
{
    std::vector<std::uint64_t> counts;
    for (unsigned power = 0; power <= largest_power; ++power) {
        const std::uint64_t size = std::uint64_t{1} << power;
        counts.push_back(size);
        // For power 0 the odd size is 1 again, which would list it twice.
        if (power < largest_power && odd_size_after(power) > size) {
            counts.push_back(odd_size_after(power));
        }
    }
    return counts;
}

std::vector<OffsetPair> offset_pairs()
{
    return {{0, 0}, {7, 7}, {0, 33}};
}
