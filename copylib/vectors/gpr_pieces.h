// The blocks shorter than 16 bytes that the move and fill routines handle
// through general-purpose registers: two pieces of one width that overlap in
// the middle, both loaded before either is stored, so a move is exact however
// the blocks overlap.
#pragma once

#include <cstdint>

namespace gpr_pieces {

template <class Piece>
inline Piece load(const unsigned char *p)
{
    Piece piece;
    __builtin_memcpy(&piece, p, sizeof piece);
    return piece;
}

template <class Piece>
inline void store(unsigned char *p, Piece piece)
{
    __builtin_memcpy(p, &piece, sizeof piece);
}

// The first and the last sizeof(Piece) bytes; count is 1 to 2 pieces.
template <class Piece>
inline void move_pair(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    const Piece first = load<Piece>(s);
    const Piece last = load<Piece>(s + count - sizeof(Piece));
    store(d, first);
    store(d + count - sizeof(Piece), last);
}

// 0 to 15 bytes.
inline void move_below_16(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    if (count >= 8) {
        move_pair<std::uint64_t>(d, s, count);
    } else if (count >= 4) {
        move_pair<std::uint32_t>(d, s, count);
    } else if (count >= 2) {
        move_pair<std::uint16_t>(d, s, count);
    } else if (count == 1) {
        *d = *s;
    }
}

// The byte repeated in all eight bytes of a word.
inline std::uint64_t repeated_byte(int value)
{
    return static_cast<unsigned char>(value) * std::uint64_t{0x0101010101010101};
}

// 0 to 15 bytes of the word's byte.
inline void set_below_16(unsigned char *d, std::uint64_t word, std::uint64_t count)
{
    if (count >= 8) {
        store(d, word);
        store(d + count - 8, word);
    } else if (count >= 4) {
        store(d, static_cast<std::uint32_t>(word));
        store(d + count - 4, static_cast<std::uint32_t>(word));
    } else if (count >= 2) {
        store(d, static_cast<std::uint16_t>(word));
        store(d + count - 2, static_cast<std::uint16_t>(word));
    } else if (count == 1) {
        *d = static_cast<unsigned char>(word);
    }
}

} // namespace gpr_pieces
