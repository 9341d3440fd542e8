// copy_avx: the unaligned-load copy at 256-bit width. Each 32-byte block is
// one unaligned load and one aligned (or non-temporal) store. 256-bit code
// runs only in the block loops; VZEROUPPER follows them, before the 128-bit
// tail. This file is built with -mno-vzeroupper so that the compiler adds no
// VZEROUPPER of its own (none on the short path, one per loop path).
#include <immintrin.h>

#include "copylib/variants/aligned_moves.h"
#include "copylib/variants/unaligned_load/unaligned_block_copy.h"
#include "copylib/variants/variants.h"

namespace {

struct AvxBlocks {
    static constexpr std::uint64_t alignment = 32;

    [[gnu::target("avx")]] static void copy_block(unsigned char *d, const unsigned char *s)
    {
        aligned_moves::store256_ps(reinterpret_cast<float *>(d), _mm256_loadu_ps(reinterpret_cast<const float *>(s)));
    }

    [[gnu::target("avx")]] static void copy_block_nontemporal(unsigned char *d, const unsigned char *s)
    {
        _mm256_stream_ps(reinterpret_cast<float *>(d), _mm256_loadu_ps(reinterpret_cast<const float *>(s)));
    }

    [[gnu::target("avx")]] static void end_blocks() { _mm256_zeroupper(); }
};

// A function that holds 256-bit values and calls another realigns the stack
// in its prologue. Kept apart from the entry, so that the short path pays
// nothing for it: that path is a compare and a jump to copy_short.
[[gnu::target("avx"), gnu::flatten, gnu::noinline]] void *copy_avx_from_64_bytes(void *destination,
                                                                                const void *source,
                                                                                std::uint64_t count)
{
    return unaligned_block_copy::copy_with_unaligned_loads<AvxBlocks>(destination, source, count);
}

} // namespace

extern "C" void *copy_avx(void *destination, const void *source, std::uint64_t count)
{
    if (count < 64) {
        return copy_short(destination, source, count);
    }
    return copy_avx_from_64_bytes(destination, source, count);
}
