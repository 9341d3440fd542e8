// fast_move's routines at every vector width W (a policy of
// copylib/vectors/): one shape, exact for every overlap in either direction.
//
//   up to V::short_limit   V::move_short (overlapping pieces, or a masked
//                          move at the 64-byte width)
//   up to 8 W              the first and the last 1, 2 or 4 vectors, all
//                          loaded before any is stored
//   more                   a loop of 4 vectors with aligned destinations
//                          (backward from 64 KiB: aligned sources),
//                          the block's ends loaded before it and stored after
//                          it; forward when the destination lies below the
//                          source or the blocks are disjoint, backward
//                          otherwise, so that no store clobbers a byte still
//                          to be loaded (backward from 1 MiB, a prefetch
//                          ahead of the loads); non-temporal stores beyond the
//                          threshold, and only when the blocks are disjoint;
//                          disjoint blocks from V::disjoint_string_move_from
//                          up to the threshold with REP MOVSB (0: never)
//
// The routine calls move_vectors from a [[gnu::flatten]] function compiled
// for its instruction set, so that the policy's moves inline into it.
#pragma once

#include <xmmintrin.h>

#include <atomic>
#include <cstdint>

#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/vectors/vector_block.h"

namespace vector_move {

using vector_block::address;
using vector_block::Group;
using vector_block::load_group;
using vector_block::store_group;

inline constexpr std::size_t loop_vectors = 4;

// K < count / W <= 2K: the first K and the last K vectors.
template <class V, std::size_t K>
inline void move_ends(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    const std::uint64_t last = count - K * V::size;
    Group<V, K> head, tail;
    load_group(head, s);
    load_group(tail, s + last);
    store_group(d, head);
    store_group(d + last, tail);
}

// The loop upwards from the first aligned destination vector past d; its
// stores stay below the source bytes still to be loaded when d is below s.
// The first vector and the last loop_vectors are moved apart from it.
template <class V, bool Streaming>
inline void move_forward(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    constexpr std::uint64_t step = loop_vectors * V::size;
    const std::uint64_t last = count - step;
    typename V::Vector head;
    V::load(head, s);
    Group<V, loop_vectors> tail, block;
    load_group(tail, s + last);
    for (std::uint64_t at = vector_block::offset_past<V::size>(d); at < last; at += step) {
        load_group(block, s + at);
        if constexpr (Streaming) {
            vector_block::stream_group(d + at, block);
        } else {
            store_group(d + at, block);
        }
    }
    if constexpr (Streaming) {
        _mm_sfence();
    }
    store_group(d + last, tail);
    V::store(d, head);
}

// Backward moves beyond the level-1 cache (from backward_source_aligned_from
// bytes) align the loop's loads instead of its stores, and from
// backward_prefetch_from prefetch the source backward_prefetch_distance
// below the loads. On AMD Zen 5 (48 KiB level-1, 1 MiB level-2 cache)
// aligned stores led while the block fitted the level-1 cache, aligned loads
// beyond it, and the hardware fetched a descending stream too late once the
// block outgrew the level-2 cache; below that the prefetches only took load
// slots (docs/copylib.md).
inline constexpr std::uint64_t backward_source_aligned_from = std::uint64_t{64} << 10;
inline constexpr std::uint64_t backward_prefetch_from = std::uint64_t{1} << 20;
inline constexpr std::uint64_t backward_prefetch_distance = 2048;
inline constexpr std::uint64_t cache_line = 64;

// The mirror: the loop downwards from the last aligned destination (or,
// AlignSource, source) vector at or below the block's end; its stores stay
// above the source bytes still to be loaded when d is above s. The last
// vector and the first loop_vectors are moved apart from it.
template <class V, bool AlignSource, bool Prefetching>
inline void move_backward(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    constexpr std::uint64_t step = loop_vectors * V::size;
    typename V::Vector tail;
    V::load(tail, s + count - V::size);
    Group<V, loop_vectors> head, block;
    load_group(head, s);
    const void *aligned_end = AlignSource ? static_cast<const void *>(s + count) : d + count;
    for (std::uint64_t at = count - vector_block::offset_above<V::size>(aligned_end); at > step;) {
        at -= step;
        if constexpr (Prefetching) {
            // A hint only: an address below the block does not fault (an
            // integer, so that no pointer points outside its object).
            const std::uintptr_t ahead = address(s) + at - backward_prefetch_distance;
            for (std::uint64_t line = 0; line < step; line += cache_line) {
                _mm_prefetch(reinterpret_cast<const char *>(ahead + line), _MM_HINT_T0);
            }
        }
        load_group(block, s + at);
        store_group(d + at, block);
    }
    store_group(d, head);
    V::store(d + count - V::size, tail);
}

// The processor's string move over the whole block; for disjoint blocks only.
inline void move_string(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
}

// More than 8 W bytes.
template <class V>
inline void move_long(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    // Unsigned distances: d - s >= count when d is below s (the difference
    // wraps) or past the end of the source.
    const bool forward = address(d) - address(s) >= count;
    if (!forward) {
        if (d == s) return;
        if (count >= backward_prefetch_from) {
            move_backward<V, true, true>(d, s, count);
        } else if (count >= backward_source_aligned_from) {
            move_backward<V, true, false>(d, s, count);
        } else {
            move_backward<V, false, false>(d, s, count);
        }
        return;
    }
    const bool disjoint = address(s) - address(d) >= count;
    const std::uint64_t threshold = nontemporal_threshold.load(std::memory_order_relaxed);
    if (disjoint && count > threshold) {
        move_forward<V, true>(d, s, count);
    } else if (V::disjoint_string_move_from != 0 && disjoint && count >= V::disjoint_string_move_from) {
        move_string(d, s, count);
    } else {
        move_forward<V, false>(d, s, count);
    }
}

template <class V>
inline void *move_vectors(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    // Each size class falls through to its moves, the shortest first: no
    // taken branch before the moves of any block up to 8 vectors.
    if (count <= V::short_limit) [[likely]] {
        V::move_short(d, s, count);
    } else if (count <= 2 * V::size) [[likely]] {
        move_ends<V, 1>(d, s, count);
    } else if (count <= 4 * V::size) [[likely]] {
        move_ends<V, 2>(d, s, count);
    } else if (count <= 8 * V::size) [[likely]] {
        move_ends<V, 4>(d, s, count);
    } else {
        move_long<V>(d, s, count);
    }
    return destination;
}

} // namespace vector_move
