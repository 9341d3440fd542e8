// The state in which copy_sse2 and copy_ssse3 hand the bulk of a block to a
// handler for its source offset, and how a variant reaches that state.
#pragma once

#include <array>
#include <cstdint>

#include "copylib/variants/fixed_moves.h"

// Entry state of every handler of the three offset-handler tables.
struct OffsetHandler {
    unsigned char *destination;          // D: 16-byte aligned
    const unsigned char *source;         // S: the source byte that goes to D
    unsigned offset;                     // m = S mod 16, the table index
    const unsigned char *aligned_source; // A = S - m: the aligned block holding S
    std::uint64_t main_length;           // N: a multiple of 32, at least 32
    std::uint64_t remainder;             // R: the 0 to 31 bytes after the main part
    void *result;                        // the variant's destination argument
};

// Copies the N + R bytes from S to D and returns the variant's result.
using OffsetHandlerRoutine = void *(*)(const OffsetHandler &state);
using OffsetHandlerTable = std::array<OffsetHandlerRoutine, 16>;

// Copies the bytes up to the next 16-byte boundary of the destination (at
// most one move of each width, narrowest first) and splits what is left into
// the handler state. count is at least 64, so N >= 32 remains.
inline OffsetHandler align_destination_and_split(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    const auto head = static_cast<unsigned>(-reinterpret_cast<std::uintptr_t>(d) & 15);
    move_head_pieces(d, s, head);
    count -= head;
    const auto source_address = reinterpret_cast<std::uintptr_t>(s);
    return OffsetHandler{
        .destination = d,
        .source = s,
        .offset = static_cast<unsigned>(source_address & 15),
        // May lie before the caller's source: computed as an address.
        .aligned_source = reinterpret_cast<const unsigned char *>(source_address & ~std::uintptr_t{15}),
        .main_length = count & ~std::uint64_t{31},
        .remainder = count & 31,
        .result = destination,
    };
}
