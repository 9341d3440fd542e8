// What the move and fill routines share at every vector width (a policy of
// this folder): addresses as integers, and groups of K vectors loaded, stored
// or streamed as straight-line code (folds over an index sequence).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vector_block {

inline std::uintptr_t address(const void *p) { return reinterpret_cast<std::uintptr_t>(p); }

// The distance from p up to the next multiple of Alignment strictly above
// it: 1 to Alignment.
template <std::uint64_t Alignment>
inline std::uint64_t offset_past(const void *p)
{
    return ((address(p) + Alignment) & ~(Alignment - 1)) - address(p);
}

// The distance from the last multiple of Alignment at or below p up to p.
template <std::uint64_t Alignment>
inline std::uint64_t offset_above(const void *p)
{
    return address(p) & (Alignment - 1);
}

// K vectors in registers. Passed by reference: a vector passed by value to
// a baseline function would change with the instruction set (-Wpsabi).
template <class V, std::size_t K>
struct Group {
    typename V::Vector v[K];
};

template <class V, std::size_t K, std::size_t... I>
inline void load_group(Group<V, K> &group, const unsigned char *s, std::index_sequence<I...>)
{
    (V::load(group.v[I], s + I * V::size), ...);
}

// K consecutive vectors from s.
template <class V, std::size_t K>
inline void load_group(Group<V, K> &group, const unsigned char *s)
{
    load_group<V, K>(group, s, std::make_index_sequence<K>{});
}

template <class V, std::size_t K, std::size_t... I>
inline void store_group(unsigned char *d, const Group<V, K> &group, std::index_sequence<I...>)
{
    (V::store(d + I * V::size, group.v[I]), ...);
}

template <class V, std::size_t K>
inline void store_group(unsigned char *d, const Group<V, K> &group)
{
    store_group<V, K>(d, group, std::make_index_sequence<K>{});
}

template <class V, std::size_t K, std::size_t... I>
inline void stream_group(unsigned char *d, const Group<V, K> &group, std::index_sequence<I...>)
{
    (V::stream(d + I * V::size, group.v[I]), ...);
}

// d is aligned to V::size.
template <class V, std::size_t K>
inline void stream_group(unsigned char *d, const Group<V, K> &group)
{
    stream_group<V, K>(d, group, std::make_index_sequence<K>{});
}

// K copies of one vector.
template <class V, std::size_t K>
inline void repeat(Group<V, K> &group, const typename V::Vector &v)
{
    for (auto &each : group.v) {
        each = v;
    }
}

} // namespace vector_block
