// The 64-byte moves that copy_avx512f and copy_avx512bw share: the pair move
// (64 to 128 bytes) and the bulk path (more than 128 bytes).
//
// Every 512-bit value lives in zmm16 to zmm31. Only EVEX instructions reach
// those registers, so the upper halves of ymm0-15 stay clean and no
// VZEROUPPER is needed. A compiler left to itself would pick zmm0-15, hence
// inline assembly with named registers, declared as clobbered (they are
// caller-saved in both the System V and the Win64 convention, so declaring
// them costs no save).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/variants/size_classes.h"
#include "copylib/variants/variants.h"

namespace avx512_moves {

inline constexpr std::uint64_t vector_size = 64;

// count is 0 to 64. BZHI keeps the low `count` bits of all ones (all 64 for
// 64). Masked-out bytes are neither read nor written, so nothing can fault
// beyond the blocks.
[[gnu::target("avx512f,avx512bw,bmi2")]] inline void copy_masked(unsigned char *destination,
                                                                  const unsigned char *source, std::uint64_t count)
{
    const std::uint64_t mask = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
    asm volatile("kmovq %[mask], %%k1\n\t"
                 "vmovdqu8 (%[source]), %%zmm16%{%%k1%}%{z%}\n\t"
                 "vmovdqu8 %%zmm16, (%[destination])%{%%k1%}"
                 :
                 : [destination] "r"(destination), [source] "r"(source), [mask] "r"(mask)
                 : "k1", "xmm16", "memory");
}

// 64 to 128 bytes: the first and the last 64, both loaded before either is
// stored. Below 128 the two stores overlap with the same values.
[[gnu::target("avx512f")]] inline void copy_pair(unsigned char *destination, const unsigned char *source,
                                                 std::uint64_t count)
{
    asm volatile("vmovdqu64 (%[source]), %%zmm16\n\t"
                 "vmovdqu64 -64(%[source],%[count]), %%zmm17\n\t"
                 "vmovdqu64 %%zmm16, (%[destination])\n\t"
                 "vmovdqu64 %%zmm17, -64(%[destination],%[count])"
                 :
                 : [destination] "r"(destination), [source] "r"(source), [count] "r"(count)
                 : "xmm16", "xmm17", "memory");
}

// The bulk path as one instruction sequence, so that H (zmm16, the first 64
// source bytes) and T (zmm17, the last 64) stay in their registers across the
// loop: load H and T, copy the 64-byte aligned middle of the destination with
// unaligned loads and LOOP_STORE, run AFTER_LOOP, then store H and T over the
// unaligned ends. The index runs from -L up to 0, relative to the loop's ends.
#define AVX512_BULK_PATH(LOOP_STORE, AFTER_LOOP)                      \
    "vmovdqu64 (%[source]), %%zmm16\n\t"                              \
    "vmovdqu64 -64(%[source],%[count]), %%zmm17\n\t"                  \
    ".p2align 4\n"                                                    \
    "1:\n\t"                                                          \
    "vmovdqu64 (%[source_end],%[index]), %%zmm18\n\t"                 \
    LOOP_STORE " %%zmm18, (%[destination_end],%[index])\n\t"          \
    "add $64, %[index]\n\t"                                           \
    "jnz 1b\n\t"                                                      \
    AFTER_LOOP                                                        \
    "vmovdqu64 %%zmm16, (%[destination])\n\t"                         \
    "vmovdqu64 %%zmm17, -64(%[destination],%[count])"

// More than 128 bytes. The loop stores [S, E): S is the destination rounded
// up, E the destination's end rounded down to 64 bytes. Its byte count L,
// not the whole count, is compared with the threshold; the non-temporal loop
// is fenced before the ordinary stores of H and T.
[[gnu::target("avx512f")]] inline void copy_bulk(unsigned char *destination, const unsigned char *source,
                                                 std::uint64_t count)
{
    const auto start = reinterpret_cast<std::uintptr_t>(destination);
    const std::uint64_t end_offset = ((start + count) & ~(vector_size - 1)) - start; // E - destination
    const std::uint64_t loop_bytes = end_offset & ~(vector_size - 1);                // L = E - S
    unsigned char *destination_end = destination + end_offset;
    const unsigned char *source_end = source + end_offset;
    std::int64_t index = -static_cast<std::int64_t>(loop_bytes);

    if (loop_bytes > nontemporal_threshold.load(std::memory_order_relaxed)) {
        asm volatile(AVX512_BULK_PATH("vmovntdq", "sfence\n\t")
                     : [index] "+r"(index)
                     : [destination] "r"(destination), [source] "r"(source), [count] "r"(count),
                       [destination_end] "r"(destination_end), [source_end] "r"(source_end)
                     : "xmm16", "xmm17", "xmm18", "cc", "memory");
    } else {
        asm volatile(AVX512_BULK_PATH("vmovdqa64", "")
                     : [index] "+r"(index)
                     : [destination] "r"(destination), [source] "r"(source), [count] "r"(count),
                       [destination_end] "r"(destination_end), [source_end] "r"(source_end)
                     : "xmm16", "xmm17", "xmm18", "cc", "memory");
    }
}

#undef AVX512_BULK_PATH

// `destination`, through a move the compiler cannot see through: the path
// that returns it keeps a return of its own (with -fno-crossjumping, the
// short-path layout's) instead of a taken jump to one shared by every path.
// Without it the pair move's path ended in that jump, and fast_copy copied
// 65 to 128 bytes at 1.00 of memcpy instead of 1.12, tuned or not
// (tuned_routing_ratios, AMD EPYC, Zen 5).
inline void *returned_on_its_own(void *destination)
{
    void *result;
    asm("mov %1, %0" : "=a"(result) : "r"(destination)); // rax: the return register in either convention
    return result;
}

// What the AVX-512 variants copy below the pair move: copy_avx512f calls
// copy_short, copy_avx512bw makes one byte-masked move up to 64 bytes.
enum class BelowPair { copy_short, masked_move };

// The AVX-512 variants' short path, to 128 bytes, then `beyond` for the
// rest: the variants and their tuned entries are this one ladder. Inlined
// into a function compiled for the variant's instruction set.
template <BelowPair Below, void *(*Beyond)(void *, const void *, std::uint64_t)>
inline void *copy_short_path_then(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if constexpr (Below == BelowPair::copy_short) {
        if (count < size_class::short_copy_end) [[likely]]
            return copy_short(destination, source, count);
    }
    if (Below == BelowPair::masked_move && count < size_class::masked_move_end) [[likely]] {
        copy_masked(d, s, count);
        return returned_on_its_own(destination);
    }
    if (count < size_class::pair_move_end) [[likely]] {
        copy_pair(d, s, count);
        return returned_on_its_own(destination);
    }
    return Beyond(destination, source, count);
}

// The variants' own path beyond the short path.
inline void *copy_beyond_pair(void *destination, const void *source, std::uint64_t count)
{
    copy_bulk(static_cast<unsigned char *>(destination), static_cast<const unsigned char *>(source), count);
    return returned_on_its_own(destination);
}

} // namespace avx512_moves
