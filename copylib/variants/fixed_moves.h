// Moves of a fixed width through a general-purpose register: the bytes that
// the variants copy around their vector blocks (heads, tails, short blocks).
#pragma once

#include <cstdint>

// Exactly Size bytes, one load and one store: a constant-size
// __builtin_memcpy never becomes a call of the C library.
template <unsigned Size>
inline void move_bytes(unsigned char *destination, const unsigned char *source)
{
    static_assert(Size == 1 || Size == 2 || Size == 4 || Size == 8);
    __builtin_memcpy(destination, source, Size);
}

// The first `head` bytes (below 16) in the pieces given by its set bits,
// narrowest first: when head brings the destination to a 16-byte boundary,
// each piece lands on a multiple of its own width. Advances both positions.
template <class Count>
inline void move_head_pieces(unsigned char *&d, const unsigned char *&s, Count head)
{
    if (head & 1) { move_bytes<1>(d, s); d += 1; s += 1; }
    if (head & 2) { move_bytes<2>(d, s); d += 2; s += 2; }
    if (head & 4) { move_bytes<4>(d, s); d += 4; s += 4; }
    if (head & 8) { move_bytes<8>(d, s); d += 8; s += 8; }
}

// The low four bits of `count` as pieces of 8, 4, 2 and 1 bytes, widest
// first, at ascending addresses.
inline void move_pieces_below_16(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    if (count & 8) { move_bytes<8>(d, s); d += 8; s += 8; }
    if (count & 4) { move_bytes<4>(d, s); d += 4; s += 4; }
    if (count & 2) { move_bytes<2>(d, s); d += 2; s += 2; }
    if (count & 1) { move_bytes<1>(d, s); }
}
