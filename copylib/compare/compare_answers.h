// What a compare routine answers once it knows where the blocks first
// differ: the order of the two bytes (fast_compare) or only that they differ
// (fast_differ). The latter never needs the position, so its routines stop
// at "some byte differs".
#pragma once

#include <cstdint>

namespace compare_answers {

// The index of the lowest set bit of a byte mask (not 0), as a count: no
// sign extension between the bit scan and the byte loads.
inline std::uint64_t lowest_bit(std::uint64_t bits)
{
    return static_cast<unsigned>(__builtin_ctzll(bits));
}

// The difference of the first differing bytes, read as unsigned char.
struct Order {
    static constexpr bool ordered = true;
    static int at(const unsigned char *a, const unsigned char *b, std::uint64_t position)
    {
        return static_cast<int>(a[position]) - static_cast<int>(b[position]);
    }
};

// 1 when any byte differs.
struct Difference {
    static constexpr bool ordered = false;
};

} // namespace compare_answers
