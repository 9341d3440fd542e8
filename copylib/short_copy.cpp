#include "copylib/short_copy.h"

#include <emmintrin.h>

namespace {

// Fixed-size moves through general-purpose registers. __builtin_memcpy of a
// constant size is a single load and store, never a library call.
template <unsigned Size>
inline void move_bytes(unsigned char *destination, const unsigned char *source)
{
    __builtin_memcpy(destination, source, Size);
}

inline __m128 load_unaligned(const unsigned char *p) { return _mm_loadu_ps(reinterpret_cast<const float *>(p)); }
inline void store_unaligned(unsigned char *p, __m128 v) { _mm_storeu_ps(reinterpret_cast<float *>(p), v); }
inline void store_aligned(unsigned char *p, __m128 v) { _mm_store_ps(reinterpret_cast<float *>(p), v); }

// The pieces below 16 bytes, largest first, at ascending addresses: the set
// bits of the remaining count.
inline void copy_below_16(unsigned char *d, const unsigned char *s, std::uint64_t left)
{
    if (left & 8) { move_bytes<8>(d, s); d += 8; s += 8; }
    if (left & 4) { move_bytes<4>(d, s); d += 4; s += 4; }
    if (left & 2) { move_bytes<2>(d, s); d += 2; s += 2; }
    if (left & 1) { move_bytes<1>(d, s); }
}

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
    if (count & 16) {
        store_unaligned(d, load_unaligned(s));
        d += 16;
        s += 16;
    }
    copy_below_16(d, s, count);
    return destination;
}

void copy_block_tail(void *destination, const void *source, std::uint64_t remainder)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (remainder & 16) {
        store_aligned(d, load_unaligned(s));
        d += 16;
        s += 16;
    }
    copy_below_16(d, s, remainder);
}
