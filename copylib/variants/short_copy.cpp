/*
 * Splits a small count into its binary digits and moves one piece per set bit, largest first,
 * without a loop; both routines leave the last 0 to 15 bytes to move_pieces_below_16.
 */
#include "copylib/variants/short_copy.h"

#include <emmintrin.h>

#include "copylib/variants/aligned_moves.h"
#include "copylib/variants/fixed_moves.h"

namespace {

inline __m128 load_unaligned(const unsigned char *p) { return _mm_loadu_ps(reinterpret_cast<const float *>(p)); }
inline void store_unaligned(unsigned char *p, __m128 v) { _mm_storeu_ps(reinterpret_cast<float *>(p), v); }
inline void store_aligned(unsigned char *p, __m128 v) { aligned_moves::store_ps(reinterpret_cast<float *>(p), v); }

} // namespace

extern "C" void *copy_short(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (count & 32) {
        // Both loads before both stores.
        const __m128 low = load_unaligned(s);
        const __m128 high = load_unaligned(s + 16);
        store_unaligned(d, low);
        store_unaligned(d + 16, high);
        d += 32;
        s += 32;
    }
    // For a count of 55 (32 + 16 + 7), d and s are already 32 bytes on, and this step takes them
    // to 48.
    if (count & 16) {
        store_unaligned(d, load_unaligned(s));
        d += 16;
        s += 16;
    }
    // count still carries its 32 and 16 bits, so the callee must go by the low four alone.
    move_pieces_below_16(d, s, count);
    return destination;
}

void copy_block_tail(void *destination, const void *source, std::uint64_t remainder)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (remainder & 16) {
        // The aligned store relies on this piece going first, while d is still the caller's
        // 16-byte aligned destination.
        store_aligned(d, load_unaligned(s));
        d += 16;
        s += 16;
    }
    move_pieces_below_16(d, s, remainder);
}
