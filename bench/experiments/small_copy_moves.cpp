/*
 * Implements short copies that differ in whether the load, the store or both are masked, beside
 * one built from plain overlapping moves. The exported functions instantiate copy_with with their
 * own short path, which takes counts below 64; larger counts go to copy_avx512f. An unmasked
 * 64-byte load or store touches its whole span whatever the count, so callers must supply blocks
 * with that much room.
 */
#include "bench/experiments/small_copy_moves.h"

#include <immintrin.h>

#include "copylib/variants/variants.h"

// Every vector value lives in zmm16 and up, as in the AVX-512 variants: no
// VZEROUPPER is needed, and the moves are named in assembly so that the
// compiler can neither merge nor widen them.
#define SHORT_COPY_TARGET gnu::target("avx512f,avx512bw,avx512vl,bmi2")

namespace small_copy_moves {
namespace {

constexpr std::uint64_t vector_size = 64;

// The low `count` bits set (count below 64).
[[SHORT_COPY_TARGET]] inline std::uint64_t byte_mask(std::uint64_t count)
{
    // BZHI clears the bits from position count upwards: 5 gives 0x1f, and 0 gives an empty mask
    // that moves nothing.
    return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
}

// Needs a count from Width to 2 * Width. With Width 8 and count 11 the head covers bytes 0 to 7
// and the tail bytes 3 to 10, so bytes 3 to 7 are written twice with the same values. Both ends
// are read before either is written, which keeps the result right when the blocks overlap.
template <std::uint64_t Width>
inline void move_ends(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    unsigned char head[Width];
    unsigned char tail[Width];
    __builtin_memcpy(head, s, Width);
    __builtin_memcpy(tail, s + count - Width, Width);
    __builtin_memcpy(d, head, Width);
    __builtin_memcpy(d + count - Width, tail, Width);
}

// Takes 32 to 64 bytes: a count of 40 is moved as bytes 0 to 31 and 8 to 39.
[[SHORT_COPY_TARGET]] inline void move_ends_32(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    asm volatile("vmovdqu64 (%[s]), %%ymm16\n\t"
                 "vmovdqu64 -32(%[s],%[count]), %%ymm17\n\t"
                 "vmovdqu64 %%ymm16, (%[d])\n\t"
                 "vmovdqu64 %%ymm17, -32(%[d],%[count])"
                 :
                 : [d] "r"(d), [s] "r"(s), [count] "r"(count)
                 : "xmm16", "xmm17", "memory");
}

[[SHORT_COPY_TARGET]] inline void move_ends_16(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    asm volatile("vmovdqu64 (%[s]), %%xmm16\n\t"
                 "vmovdqu64 -16(%[s],%[count]), %%xmm17\n\t"
                 "vmovdqu64 %%xmm16, (%[d])\n\t"
                 "vmovdqu64 %%xmm17, -16(%[d],%[count])"
                 :
                 : [d] "r"(d), [s] "r"(s), [count] "r"(count)
                 : "xmm16", "xmm17", "memory");
}

// The routines' common shape: the short path below 64 bytes, copy_avx512f's
// moves from 64 up.
template <void (*ShortPath)(unsigned char *, const unsigned char *, std::uint64_t)>
[[SHORT_COPY_TARGET]] inline void *copy_with(void *destination, const void *source, std::uint64_t count)
{
    // This guard also keeps count within what byte_mask and the ends ladder handle.
    if (count >= vector_size) return copy_avx512f(destination, source, count);
    ShortPath(static_cast<unsigned char *>(destination), static_cast<const unsigned char *>(source), count);
    return destination;
}

// Bytes outside the mask are neither read nor written, and faults on them are suppressed. The
// percent signs before the braces keep the compiler from reading them as assembler dialect
// alternatives.
[[SHORT_COPY_TARGET]] void masked_both(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    asm volatile("kmovq %[mask], %%k1\n\t"
                 "vmovdqu8 (%[s]), %%zmm16%{%%k1%}%{z%}\n\t"
                 "vmovdqu8 %%zmm16, (%[d])%{%%k1%}"
                 :
                 : [d] "r"(d), [s] "r"(s), [mask] "r"(byte_mask(count))
                 : "k1", "xmm16", "memory");
}

// The zeroing load clears the lanes past count, so the full store writes zeros there: a count of 5
// leaves bytes 5 to 63 of the destination zero.
[[SHORT_COPY_TARGET]] void masked_load(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    asm volatile("kmovq %[mask], %%k1\n\t"
                 "vmovdqu8 (%[s]), %%zmm16%{%%k1%}%{z%}\n\t"
                 "vmovdqu64 %%zmm16, (%[d])"
                 :
                 : [d] "r"(d), [s] "r"(s), [mask] "r"(byte_mask(count))
                 : "k1", "xmm16", "memory");
}

// Reads up to s + 63 even for a count of 0, so that whole span has to be readable.
[[SHORT_COPY_TARGET]] void masked_store(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                 "kmovq %[mask], %%k1\n\t"
                 "vmovdqu8 %%zmm16, (%[d])%{%%k1%}"
                 :
                 : [d] "r"(d), [s] "r"(s), [mask] "r"(byte_mask(count))
                 : "k1", "xmm16", "memory");
}

// Takes no account of the count: destination bytes after it are overwritten with whatever follows
// in the source.
[[SHORT_COPY_TARGET]] void full_both(unsigned char *d, const unsigned char *s, std::uint64_t)
{
    asm volatile("vmovdqu64 (%[s]), %%zmm16\n\t"
                 "vmovdqu64 %%zmm16, (%[d])"
                 :
                 : [d] "r"(d), [s] "r"(s)
                 : "xmm16", "memory");
}

// Widest first: most counts of the small mixes are under 16 bytes, but the
// order only moves the branch that the random sizes mispredict anyway.
[[SHORT_COPY_TARGET]] void ends(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    // Each branch leaves a count of at least the chosen width and less than twice it, so the two
    // moves overlap without passing the count. A count of 0 matches no branch and touches nothing.
    if (count >= 32) {
        move_ends_32(d, s, count);
    } else if (count >= 16) {
        move_ends_16(d, s, count);
    } else if (count >= 8) {
        move_ends<8>(d, s, count);
    } else if (count >= 4) {
        move_ends<4>(d, s, count);
    } else if (count >= 2) {
        move_ends<2>(d, s, count);
    } else if (count == 1) {
        *d = *s;
    }
}

} // namespace

[[SHORT_COPY_TARGET]] void *masked_load_masked_store(void *destination, const void *source, std::uint64_t count)
{
    return copy_with<masked_both>(destination, source, count);
}

[[SHORT_COPY_TARGET]] void *masked_load_full_store(void *destination, const void *source, std::uint64_t count)
{
    return copy_with<masked_load>(destination, source, count);
}

[[SHORT_COPY_TARGET]] void *full_load_masked_store(void *destination, const void *source, std::uint64_t count)
{
    return copy_with<masked_store>(destination, source, count);
}

[[SHORT_COPY_TARGET]] void *full_load_full_store(void *destination, const void *source, std::uint64_t count)
{
    return copy_with<full_both>(destination, source, count);
}

[[SHORT_COPY_TARGET]] void *overlapping_ends(void *destination, const void *source, std::uint64_t count)
{
    return copy_with<ends>(destination, source, count);
}

} // namespace small_copy_moves
