// The copy shared by copy_sse2_unaligned and copy_avx for blocks of 64 bytes
// and more: one algorithm at two register widths. A head brings the destination to the block alignment, a
// loop moves 32-byte blocks with unaligned loads and aligned (or
// non-temporal) stores, and copy_block_tail finishes the last 0 to 31 bytes.
//
// A variant supplies the block moves as a small policy type:
//   alignment                     destination alignment of the block stores
//                                 (16 or 32)
//   copy_block(d, s)              one 32-byte block, aligned stores
//   copy_block_nontemporal(d, s)  one 32-byte block, non-temporal stores
//   end_blocks()                  runs after every block loop (VZEROUPPER for
//                                 256-bit blocks)
// and defines that type in an unnamed namespace, so every instantiation here
// is private to the variant's file and compiled for its instruction set only.
// The variant calls it from a [[gnu::flatten]] function: the policy's moves
// carry the variant's target attribute and may only be inlined into a
// function compiled for that target, which that function is.
#pragma once

#include <emmintrin.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "copylib/variants/aligned_moves.h"
#include "copylib/variants/fixed_moves.h"
#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/variants/short_copy.h"

namespace unaligned_block_copy {

inline constexpr std::uint64_t block_size = 32;
inline constexpr std::uint64_t page_offset_mask = 4095;
// The destination lies 1 to 511 bytes above the source modulo 4096: a forward
// loop's stores would then alias the page offsets of loads still to come.
inline constexpr std::uint64_t backward_page_offset_floor = 3584;

inline std::uintptr_t address(const void *p) { return reinterpret_cast<std::uintptr_t>(p); }

// The first `head` bytes (less than Alignment) in the pieces given by its set
// bits, smallest first, so each piece lands on a multiple of its own size.
template <std::uint64_t Alignment>
inline void copy_head(unsigned char *d, const unsigned char *s, std::uint64_t head)
{
    static_assert(Alignment == 16 || Alignment == 32);
    move_head_pieces(d, s, head);
    if constexpr (Alignment > 16) {
        if (head & 16) {
            const __m128 piece = _mm_loadu_ps(reinterpret_cast<const float *>(s));
            aligned_moves::store_ps(reinterpret_cast<float *>(d), piece);
        }
    }
}

// Backward only when all three hold, tested in this order: the source is not
// aligned like the destination, the page-offset distance is in the aliasing
// window, and the two block ranges are disjoint.
template <std::uint64_t Alignment>
inline bool copy_backward(const unsigned char *d, const unsigned char *s, std::uint64_t blocks)
{
    if ((address(s) & (Alignment - 1)) == 0) {
        return false;
    }
    const std::uint64_t distance = address(s) - address(d);
    if ((distance & page_offset_mask) <= backward_page_offset_floor) {
        return false;
    }
    const std::uint64_t magnitude =
        static_cast<std::int64_t>(distance) < 0 ? std::uint64_t{0} - distance : distance;
    return magnitude >= blocks;
}

// The forward loops: one index from -blocks up to 0, relative to the block
// parts' ends.
template <class Blocks>
inline void copy_blocks_forward(unsigned char *d_end, const unsigned char *s_end, std::uint64_t blocks)
{
    for (std::ptrdiff_t i = -static_cast<std::ptrdiff_t>(blocks); i != 0; i += block_size) {
        Blocks::copy_block(d_end + i, s_end + i);
    }
}

template <class Blocks>
inline void copy_blocks_nontemporal(unsigned char *d_end, const unsigned char *s_end, std::uint64_t blocks)
{
    for (std::ptrdiff_t i = -static_cast<std::ptrdiff_t>(blocks); i != 0; i += block_size) {
        Blocks::copy_block_nontemporal(d_end + i, s_end + i);
    }
}

// The backward loop: one index from blocks down to 0, relative to the starts.
template <class Blocks>
inline void copy_blocks_backward(unsigned char *d, const unsigned char *s, std::uint64_t blocks)
{
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(blocks); i != 0;) {
        i -= block_size;
        Blocks::copy_block(d + i, s + i);
    }
}

// Blocks of 64 bytes and more; the variant hands shorter ones to copy_short.
template <class Blocks>
inline void *copy_with_unaligned_loads(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);

    const std::uint64_t head = (std::uint64_t{0} - address(d)) & (Blocks::alignment - 1);
    copy_head<Blocks::alignment>(d, s, head);
    d += head;
    s += head;
    const std::uint64_t rest = count - head;
    const std::uint64_t blocks = rest & ~(block_size - 1);
    const std::uint64_t tail = rest & (block_size - 1);

    if (blocks > nontemporal_threshold.load(std::memory_order_relaxed)) {
        copy_blocks_nontemporal<Blocks>(d + blocks, s + blocks, blocks);
        _mm_sfence();
    } else if (copy_backward<Blocks::alignment>(d, s, blocks)) {
        copy_blocks_backward<Blocks>(d, s, blocks);
    } else {
        copy_blocks_forward<Blocks>(d + blocks, s + blocks, blocks);
    }
    Blocks::end_blocks();

    copy_block_tail(d + blocks, s + blocks, tail);
    return destination;
}

} // namespace unaligned_block_copy
