// fast_set's routines at every vector width W (a policy of
// copylib/vectors/): one shape.
//
//   up to V::set_short_limit   V::set_short (pieces, or masked stores)
//   up to 8 W              the first and the last 1, 2 or 4 vectors
//   more                   one of three loops, by count:
//     beyond the non-temporal threshold: non-temporal stores, fenced
//     from StringFrom up to it: REP STOSB (StringFrom 0: never)
//     otherwise: 4 vectors at a time to aligned destinations
//   the loops' unaligned ends stored apart from them
//
// The routine calls set_vectors from a [[gnu::flatten]] function compiled
// for its instruction set, so that the policy's moves inline into it.
#pragma once

#include <xmmintrin.h>

#include <atomic>
#include <cstdint>

#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/vectors/vector_block.h"

namespace vector_set {

using vector_block::Group;
using vector_block::repeat;
using vector_block::store_group;

inline constexpr std::size_t loop_vectors = 4;

// K < count / W <= 2K: the first K and the last K vectors.
template <class V, std::size_t K>
inline void set_ends(unsigned char *d, const typename V::Vector &v, std::uint64_t count)
{
    Group<V, K> group;
    repeat(group, v);
    store_group(d, group);
    store_group(d + count - K * V::size, group);
}

// The first vector unaligned, then aligned groups of loop_vectors, then the
// last loop_vectors unaligned.
template <class V, bool Streaming>
inline void set_loop(unsigned char *d, const typename V::Vector &v, std::uint64_t count)
{
    constexpr std::uint64_t step = loop_vectors * V::size;
    const std::uint64_t last = count - step;
    Group<V, loop_vectors> group;
    repeat(group, v);
    V::store(d, v);
    for (std::uint64_t at = vector_block::offset_past<V::size>(d); at < last; at += step) {
        if constexpr (Streaming) {
            vector_block::stream_group(d + at, group);
        } else {
            store_group(d + at, group);
        }
    }
    if constexpr (Streaming) {
        _mm_sfence();
    }
    store_group(d + last, group);
}

// The processor's string store over the whole block.
inline void set_string(unsigned char *d, int value, std::uint64_t count)
{
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
}

// More than 8 W bytes.
template <class V, std::uint64_t StringFrom>
inline void set_long(unsigned char *d, int value, std::uint64_t count)
{
    if (StringFrom != 0 && count >= StringFrom && count <= nontemporal_threshold.load(std::memory_order_relaxed)) {
        set_string(d, value, count);
        return;
    }
    typename V::Vector v;
    V::broadcast(v, value);
    if (count > nontemporal_threshold.load(std::memory_order_relaxed)) {
        set_loop<V, true>(d, v, count);
    } else {
        set_loop<V, false>(d, v, count);
    }
}

template <class V, std::uint64_t StringFrom>
inline void *set_vectors(void *destination, int value, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    if (count <= V::set_short_limit) {
        V::set_short(d, value, count);
        return destination;
    }
    if (count > 8 * V::size) {
        set_long<V, StringFrom>(d, value, count);
        return destination;
    }
    typename V::Vector v;
    V::broadcast(v, value);
    if (count <= 2 * V::size) {
        set_ends<V, 1>(d, v, count);
    } else if (count <= 4 * V::size) {
        set_ends<V, 2>(d, v, count);
    } else {
        set_ends<V, 4>(d, v, count);
    }
    return destination;
}

} // namespace vector_set
