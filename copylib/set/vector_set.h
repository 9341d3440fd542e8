// fast_set's routines at every vector width W (a policy of
// copylib/vectors/): one shape.
//
//   up to V::short_limit   V::set_short (pieces or one masked store)
//   up to 8 W              the first and the last 1, 2 or 4 vectors
//   more                   4 vectors at a time to aligned destinations, the
//                          unaligned ends stored apart; REP STOSB from the
//                          processor's string-store start
//                          (string_store_window.h) up to the threshold;
//                          non-temporal stores, fenced, beyond it
//
// The routine calls set_vectors from a [[gnu::flatten]] function compiled
// for its instruction set, so that the policy's moves inline into it.
#pragma once

#include <xmmintrin.h>

#include <atomic>
#include <cstdint>

#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/set/string_store_window.h"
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

// The direction flag is clear on entry (both ABIs guarantee it): ascending
// stores of the value's low byte.
inline void string_store(unsigned char *d, int value, std::uint64_t count)
{
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
}

// More than 8 W bytes. The string store before any vector is set up, so
// that its path touches no vector register.
template <class V>
inline void set_long(unsigned char *d, int value, std::uint64_t count)
{
    const bool streaming = count > nontemporal_threshold.load(std::memory_order_relaxed);
    if (!streaming && count >= string_store_start.load(std::memory_order_relaxed)) {
        string_store(d, value, count);
        return;
    }
    typename V::Vector v;
    V::broadcast(v, value);
    if (streaming) {
        set_loop<V, true>(d, v, count);
    } else {
        set_loop<V, false>(d, v, count);
    }
}

template <class V>
inline void *set_vectors(void *destination, int value, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    // Most calls: the short path falls through, with no taken branch.
    if (count <= V::short_limit) [[likely]] {
        V::set_short(d, value, count);
        return destination;
    }
    if (count > 8 * V::size) [[unlikely]] {
        set_long<V>(d, value, count);
        return destination;
    }
    typename V::Vector v;
    V::broadcast(v, value);
    if (count <= 2 * V::size) [[likely]] {
        set_ends<V, 1>(d, v, count);
    } else if (count <= 4 * V::size) [[likely]] {
        set_ends<V, 2>(d, v, count);
    } else {
        set_ends<V, 4>(d, v, count);
    }
    return destination;
}

} // namespace vector_set
