// General-purpose moves of a fixed width for the head and the tail bytes of
// the misalignment variants.
#pragma once

#include <cstdint>

// Exactly Size bytes through a general-purpose register: a constant-size
// __builtin_memcpy is one load and one store, never a library call.
template <unsigned Size>
inline void move_bytes(unsigned char *destination, const unsigned char *source)
{
    static_assert(Size == 1 || Size == 2 || Size == 4 || Size == 8);
    __builtin_memcpy(destination, source, Size);
}
