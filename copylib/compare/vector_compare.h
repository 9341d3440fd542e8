// fast_compare's and fast_differ's routines at every vector width W (a
// policy of copylib/vectors/, with its compare operations in
// CompareLanes<V>): one shape, reading only bytes of the two blocks.
//
//   up to short_limit   the width's short compare (masked loads at 64
//                       bytes, 16-byte pieces and general-purpose
//                       registers below)
//   up to 2 W           the first and the last vector pair, both compared
//                       before any branch on the result; they overlap in
//                       the middle, where the bytes are equal if the first
//                       ones are
//   more                the first two pairs in one test, then (up to 4 W)
//                       the last two; beyond, the next two, a loop of 4
//                       pairs from the first block's next aligned vector,
//                       and the last 4 pairs
//
// Where a group's test finds a difference, the routine finds the first
// differing vector pair of the group and the first differing byte in it;
// the difference answer stops at the test. The routine calls compare_vectors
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

// Lanes that order one vector pair themselves, without a branch.
template <class V>
concept OrdersPairs = requires(const unsigned char *p) { CompareLanes<V>::order_of(p, p); };

// One vector pair at `at`: 0 when equal, otherwise the answer. A test of
// equality first: beyond the ends' pairs a difference is the rare case, and
// the test is one compare where ordering is two.
template <class V, class Answer>
inline int compare_pair(const unsigned char *a, const unsigned char *b, std::uint64_t at)
{
    const std::uint64_t bytes = CompareLanes<V>::differing_bytes(a + at, b + at);
    if (bytes == 0) return 0;
    if constexpr (Answer::ordered) {
        return Answer::at(a, b, at + compare_answers::lowest_bit(bytes));
    } else {
        return 1;
    }
}

// The answer for K vector pairs at `at` that do differ: the first differing
// pair's.
template <class V, class Answer, std::size_t K>
inline int answer_in_group(const unsigned char *a, const unsigned char *b, std::uint64_t at)
{
    if constexpr (!Answer::ordered) {
        return 1;
    } else {
        for (std::size_t i = 0; i + 1 < K; ++i, at += V::size) {
            if (const int answer = compare_pair<V, Answer>(a, b, at)) return answer;
        }
        return compare_pair<V, Answer>(a, b, at);
    }
}

// K vector pairs at `at`: 0 when equal, otherwise the answer.
template <class V, class Answer, std::size_t K>
inline int compare_group(const unsigned char *a, const unsigned char *b, std::uint64_t at)
{
    using L = CompareLanes<V>;
    typename L::Difference found;
    if (!L::any(group_difference<V, K>(found, a + at, b + at))) return 0;
    return answer_in_group<V, Answer, K>(a, b, at);
}

// W < count <= 2 W: the first and the last vector pair, both compared
// before any branch on the result.
template <class V, class Answer>
inline int compare_ends(const unsigned char *a, const unsigned char *b, std::uint64_t count)
{
    using L = CompareLanes<V>;
    const std::uint64_t last = count - V::size;
    if constexpr (Answer::ordered && OrdersPairs<V>) {
        const int head = L::order_of(a, b);
        const int tail = L::order_of(a + last, b + last);
        return head != 0 ? head : tail;
    } else if constexpr (Answer::ordered) {
        const std::uint64_t head = L::differing_bytes(a, b);
        const std::uint64_t tail = L::differing_bytes(a + last, b + last);
        if ((head | tail) == 0) return 0;
        const std::uint64_t position = head != 0 ? compare_answers::lowest_bit(head)
                                                 : last + compare_answers::lowest_bit(tail);
        return Answer::at(a, b, position);
    } else {
        typename L::Difference head, tail;
        L::difference(head, a, b);
        L::difference(tail, a + last, b + last);
        L::include(head, tail);
        return L::any(head);
    }
}

// N vector pairs at the offsets `at` (ascending): 0 when equal, otherwise
// the answer; one test of them all, one branch. For the order, the byte
// masks are kept and the first differing byte is chosen from them without
// comparing a pair again.
template <class V, class Answer, std::size_t N>
inline int compare_pairs(const unsigned char *a, const unsigned char *b, const std::uint64_t (&at)[N])
{
    using L = CompareLanes<V>;
    if constexpr (Answer::ordered) {
        std::uint64_t bytes[N];
        std::uint64_t any = 0;
        // Unrolled whatever the compiler's size estimate: left as a loop (the
        // AVX lanes are large), `at` and `bytes` go through the stack, which
        // the function then realigns.
#pragma GCC unroll 8
        for (std::size_t i = 0; i < N; ++i) {
            bytes[i] = L::differing_bytes(a + at[i], b + at[i]);
            any |= bytes[i];
        }
        if (any == 0) return 0;
        // Some mask is not 0: the first such one holds the first difference.
        std::size_t i = 0;
        while (bytes[i] == 0) ++i;
        return Answer::at(a, b, at[i] + compare_answers::lowest_bit(bytes[i]));
    } else {
        typename L::Difference found, more;
        L::difference(found, a + at[0], b + at[0]);
        for (std::size_t i = 1; i < N; ++i) {
            L::difference(more, a + at[i], b + at[i]);
            L::include(found, more);
        }
        return L::any(found);
    }
}

// More than 2 W bytes: the first two pairs in one test (a difference near
// the start costs no more), then up to 4 W the last two (overlapping where
// the bytes are equal); beyond, the next two, a loop of 4 pairs from the
// first block's next aligned vector, and the last 4 pairs.
template <class V, class Answer>
inline int compare_long(const unsigned char *a, const unsigned char *b, std::uint64_t count)
{
    constexpr std::uint64_t W = V::size;
    if (const int answer = compare_pairs<V, Answer>(a, b, {0, W})) return answer;
    if (count <= 4 * W) return compare_pairs<V, Answer>(a, b, {count - 2 * W, count - W});
    if (const int answer = compare_pairs<V, Answer>(a, b, {2 * W, 3 * W})) return answer;
    constexpr std::uint64_t step = loop_vectors * W;
    const std::uint64_t last = count - step;
    if (count > 8 * W) {
        for (std::uint64_t at = step - vector_block::offset_above<W>(a); at < last; at += step) {
            if (const int answer = compare_group<V, Answer, loop_vectors>(a, b, at)) [[unlikely]] return answer;
        }
    }
    return compare_group<V, Answer, loop_vectors>(a, b, last);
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
    if (count <= 2 * V::size) [[likely]] return compare_ends<V, Answer>(a, b, count);
    return compare_long<V, Answer>(a, b, count);
}

} // namespace vector_compare
