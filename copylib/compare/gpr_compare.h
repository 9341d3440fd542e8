// Blocks shorter than 16 bytes compared through general-purpose registers:
// the first and the last piece of one width, overlapping in the middle, so
// that no byte outside the blocks is read. A difference in the first piece
// comes first; otherwise the overlap is equal and the last piece's first
// differing byte is the block's.
#pragma once

#include <cstdint>

#include "copylib/compare/compare_answers.h"
#include "copylib/vectors/gpr_pieces.h"

namespace gpr_compare {

// The moves' unaligned piece load, shared.
using gpr_pieces::load;

// The byte index of the lowest differing byte of two little-endian pieces
// whose exclusive or is `bits` (not 0).
inline std::uint64_t first_byte(std::uint64_t bits) { return static_cast<std::uint64_t>(__builtin_ctzll(bits)) / 8; }

// count is 1 to 2 pieces.
template <class Piece, class Answer>
inline int compare_pair(const unsigned char *a, const unsigned char *b, std::uint64_t count)
{
    const std::uint64_t last = count - sizeof(Piece);
    const std::uint64_t head = static_cast<Piece>(load<Piece>(a) ^ load<Piece>(b));
    const std::uint64_t tail = static_cast<Piece>(load<Piece>(a + last) ^ load<Piece>(b + last));
    if constexpr (!Answer::ordered) {
        return (head | tail) != 0;
    } else {
        if ((head | tail) == 0) return 0;
        return Answer::at(a, b, head != 0 ? first_byte(head) : last + first_byte(tail));
    }
}

// 0 to 15 bytes.
template <class Answer>
inline int compare_below_16(const unsigned char *a, const unsigned char *b, std::uint64_t count)
{
    if (count >= 8) return compare_pair<std::uint64_t, Answer>(a, b, count);
    if (count >= 4) return compare_pair<std::uint32_t, Answer>(a, b, count);
    if (count >= 2) return compare_pair<std::uint16_t, Answer>(a, b, count);
    if (count == 1) return static_cast<int>(a[0]) - static_cast<int>(b[0]);
    return 0;
}

} // namespace gpr_compare
