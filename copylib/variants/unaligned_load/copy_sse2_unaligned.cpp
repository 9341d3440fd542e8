// copy_sse2_unaligned: the unaligned-load copy at 128-bit width. Each 32-byte
// block is two unaligned 16-byte loads and two aligned (or non-temporal)
// 16-byte stores; SSE2 only, no 256-bit instruction.
#include <emmintrin.h>

#include "copylib/variants/aligned_moves.h"
#include "copylib/variants/unaligned_load/unaligned_block_copy.h"
#include "copylib/variants/variants.h"

namespace {

struct SseBlocks {
    static constexpr std::uint64_t alignment = 16;

    static __m128 load(const unsigned char *p) { return _mm_loadu_ps(reinterpret_cast<const float *>(p)); }

    // Keeps the halves in order, lower first: the compiler would otherwise
    // schedule the two independent loads (and stores) either way round.
    static void in_order() { asm volatile("" ::: "memory"); }

    // Both halves are loaded before either is stored.
    template <void (*store)(float *, __m128)>
    static void copy_halves(unsigned char *d, const unsigned char *s)
    {
        const __m128 low = load(s);
        in_order();
        const __m128 high = load(s + 16);
        store(reinterpret_cast<float *>(d), low);
        in_order();
        store(reinterpret_cast<float *>(d + 16), high);
    }

    static void copy_block(unsigned char *d, const unsigned char *s) { copy_halves<aligned_moves::store_ps>(d, s); }
    static void copy_block_nontemporal(unsigned char *d, const unsigned char *s) { copy_halves<_mm_stream_ps>(d, s); }

    static void end_blocks() {}
};

} // namespace

extern "C" [[gnu::flatten]] void *copy_sse2_unaligned(void *destination, const void *source, std::uint64_t count)
{
    if (count < 64) {
        return copy_short(destination, source, count);
    }
    return unaligned_block_copy::copy_with_unaligned_loads<SseBlocks>(destination, source, count);
}
