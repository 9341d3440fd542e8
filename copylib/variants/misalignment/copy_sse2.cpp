// The baseline variant: aligned vector moves only, whatever the alignment of
// the source, merging neighbouring source blocks with SSE2 shifts and shuffles.
#include <cstdint>

#include "copylib/variants/fixed_moves.h"
#include "copylib/variants/misalignment/copy_sse2_short.h"
#include "copylib/variants/misalignment/offset_handlers.h"
#include "copylib/variants/variants.h"

namespace {

// Two 8-byte loads, then their two stores, through general-purpose registers.
[[gnu::always_inline]] inline void move_16_bytes(unsigned char *destination, const unsigned char *source)
{
    std::uint64_t low;
    std::uint64_t high;
    __builtin_memcpy(&low, source, 8);
    __builtin_memcpy(&high, source + 8, 8);
    // Keeps the pair in general-purpose registers: the vectoriser would
    // otherwise fuse it into one 16-byte vector move.
    asm("" : "+r"(low), "+r"(high));
    __builtin_memcpy(destination, &low, 8);
    __builtin_memcpy(destination + 8, &high, 8);
}

// Blocks under 64 bytes: the set bits of count, largest first, at ascending
// addresses, without touching a vector register. Inlined in copy_sse2 (its
// short path returns without a call) and in copy_sse2_short.
[[gnu::always_inline]] inline void *copy_below_64(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (count & 32) { move_16_bytes(d, s); move_16_bytes(d + 16, s + 16); d += 32; s += 32; }
    if (count & 16) { move_16_bytes(d, s); d += 16; s += 16; }
    move_pieces_below_16(d, s, count);
    return destination;
}

} // namespace

extern "C" void *copy_sse2_short(void *destination, const void *source, std::uint64_t count)
{
    return copy_below_64(destination, source, count);
}

extern "C" void *copy_sse2(void *destination, const void *source, std::uint64_t count)
{
    if (count < 64) {
        return copy_below_64(destination, source, count);
    }
    return copy_through_offset_handlers(sse2_offset_handlers, destination, source, count);
}
