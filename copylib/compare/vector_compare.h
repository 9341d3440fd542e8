// fast_compare's and fast_differ's routines at every vector width W (a
// policy of copylib/vectors/, with its compare operations in
// CompareLanes<V>): one shape, reading only bytes of the two blocks.
//
//   up to short_limit   the width's short compare (masked loads at 64
//                       bytes, 16-byte pieces and general-purpose
//                       registers below)
//   up to 8 W           the first and the last 1, 2 or 4 vector pairs, all
//                       tested before any branch on the result; they
//                       overlap in the middle, where the bytes are equal if
//                       the first ones are
//   more                the first 4 pairs, a loop of 4 pairs from the
//                       first block's next aligned vector, and the last 4
//                       pairs
//
// Where a test finds a difference, the routine finds the first differing
// vector pair of the group and the first differing byte in it; the
// difference answer stops at the test. The routine calls compare_vectors
// from a [[gnu::flatten]] function compiled for its instruction set, so that
// the lanes' operations inline into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "copylib/compare/compare_answers.h"
#include "copylib/compare/compare_lanes.h"
#include "copylib/vectors/vector_block.h"

namespace vector_compare {

inline constexpr std::size_t loop_vectors = 4;

template <class V, std::size_t K, std::size_t... I>
inline void group_difference(typename CompareLanes<V>::Difference &result, const unsigned char *a,
                             const unsigned char *b, std::index_sequence<I...>)
{
    using L = CompareLanes<V>;
    L::difference(result, a, b);
    [[maybe_unused]] typename L::Difference more;
    ((L::difference(more, a + (I + 1) * V::size, b + (I + 1) * V::size), L::include(result, more)), ...);
}

// Whether the K vector pairs from a and b differ anywhere. Returned through
// a reference: a vector returned by value from a baseline function would
// change with the instruction set (-Wpsabi).
template <class V, std::size_t K>
inline typename CompareLanes<V>::Difference &group_difference(typename CompareLanes<V>::Difference &result,
                                                              const unsigned char *a, const unsigned char *b)
{
    group_difference<V, K>(result, a, b, std::make_index_sequence<K - 1>{});
    return result;
}

// The answer for K vector pairs at `at` that do differ: the first differing
// byte of the first differing pair.
template <class V, class Answer, std::size_t K>
inline int answer_in_group(const unsigned char *a, const unsigned char *b, std::uint64_t at)
{
    if constexpr (!Answer::ordered) {
        return 1;
    } else {
        for (std::size_t i = 0; i < K; ++i, at += V::size) {
            const std::uint64_t bytes = CompareLanes<V>::differing_bytes(a + at, b + at);
            if (bytes != 0) return Answer::at(a, b, at + compare_answers::lowest_bit(bytes));
        }
        return 0;
    }
}

// K W < count <= 2 K W: the first K and the last K vector pairs.
template <class V, class Answer, std::size_t K>
inline int compare_ends(const unsigned char *a, const unsigned char *b, std::uint64_t count)
{
    using L = CompareLanes<V>;
    const std::uint64_t last = count - K * V::size;
    if constexpr (K == 1 && Answer::ordered) {
        // One pair at each end: their byte masks decide at once.
        const std::uint64_t head = L::differing_bytes(a, b);
        const std::uint64_t tail = L::differing_bytes(a + last, b + last);
        if ((head | tail) == 0) return 0;
        const std::uint64_t position = head != 0 ? compare_answers::lowest_bit(head)
                                                 : last + compare_answers::lowest_bit(tail);
        return Answer::at(a, b, position);
    } else {
        typename L::Difference head, tail;
        group_difference<V, K>(head, a, b);
        group_difference<V, K>(tail, a + last, b + last);
        typename L::Difference both = head;
        L::include(both, tail);
        if (!L::any(both)) return 0;
        return answer_in_group<V, Answer, K>(a, b, L::any(head) ? 0 : last);
    }
}

// More than 8 W bytes. The loop's loads from the first block are aligned.
template <class V, class Answer>
inline int compare_long(const unsigned char *a, const unsigned char *b, std::uint64_t count)
{
    using L = CompareLanes<V>;
    constexpr std::uint64_t step = loop_vectors * V::size;
    typename L::Difference found;
    if (L::any(group_difference<V, loop_vectors>(found, a, b))) return answer_in_group<V, Answer, loop_vectors>(a, b, 0);
    const std::uint64_t last = count - step;
    for (std::uint64_t at = step - vector_block::offset_above<V::size>(a); at < last; at += step) {
        if (L::any(group_difference<V, loop_vectors>(found, a + at, b + at))) [[unlikely]] {
            return answer_in_group<V, Answer, loop_vectors>(a, b, at);
        }
    }
    if (L::any(group_difference<V, loop_vectors>(found, a + last, b + last))) {
        return answer_in_group<V, Answer, loop_vectors>(a, b, last);
    }
    return 0;
}

template <class V, class Answer>
inline int compare_vectors(const void *first, const void *second, std::uint64_t count)
{
    const auto *a = static_cast<const unsigned char *>(first);
    const auto *b = static_cast<const unsigned char *>(second);
    // Each size class falls through to its compares, the shortest first.
    if (count <= CompareLanes<V>::short_limit) [[likely]] {
        return CompareLanes<V>::template compare_short<Answer>(a, b, count);
    }
    if (count <= 2 * V::size) [[likely]] return compare_ends<V, Answer, 1>(a, b, count);
    if (count <= 4 * V::size) return compare_ends<V, Answer, 2>(a, b, count);
    if (count <= 8 * V::size) return compare_ends<V, Answer, 4>(a, b, count);
    return compare_long<V, Answer>(a, b, count);
}

} // namespace vector_compare
