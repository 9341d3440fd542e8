#include "copylib/tuning/copy_tuned_over.h"

#include <atomic>
#include <cstdint>

#include "copylib/tuning/copy_tuned.h"
#include "copylib/tuning/route_lookup.h"
#include "copylib/tuning/tuned_routes.h"
#include "copylib/variants/medium/avx512_medium_moves.h"
#include "copylib/variants/medium/medium_copy.h"
#include "copylib/variants/misalignment/copy_sse2_short.h"
#include "copylib/variants/unaligned_load/avx512_moves.h"
#include "copylib/variants/variants.h"

namespace {

// `destination`, as the return value of one path only. Every path of an
// entry returns the destination, and the compiler gives them all one
// return, reached by a taken jump; a value it cannot see through keeps this
// path's own return, as in the variant called directly.
inline void *returned_on_its_own(void *destination)
{
    void *result;
    asm("mov %1, %0" : "=r"(result) : "r"(destination));
    return result;
}

// Below the lowest bound a direct jump to the variant, the rest through the
// class table.
template <CopyFunction Variant>
[[gnu::always_inline]] inline void *copy_on_route_or_variant(void *destination, const void *source,
                                                            std::uint64_t count)
{
    if (count < tuned_routes.lowest_start.load(std::memory_order_relaxed)) [[likely]]
        return Variant(destination, source, count);
    return routine_in_class(count)(destination, source, count);
}

// After the short path, the class table alone: its classes below the plan
// send their counts to the variant, so no comparison with the lowest bound
// is needed. (The AVX-512 variants' short-first entries copy those counts
// inline, below.)
inline void *copy_over_short_path(void *destination, const void *source, std::uint64_t count)
{
    return routine_in_class(count)(destination, source, count);
}

// The short copy each variant makes below 64 bytes (the AVX-512 variants'
// short paths are their own, below).
template <CopyFunction Variant>
constexpr CopyFunction short_copy_of = copy_short;
template <>
constexpr CopyFunction short_copy_of<copy_sse2> = copy_sse2_short;

} // namespace

template <CopyFunction Variant>
void *copy_tuned_over(void *destination, const void *source, std::uint64_t count)
{
    return copy_on_route_or_variant<Variant>(destination, source, count);
}

template <CopyFunction Variant>
void *copy_tuned_short_first(void *destination, const void *source, std::uint64_t count)
{
    if (count < 64) [[likely]]
        return short_copy_of<Variant>(destination, source, count);
    return copy_over_short_path(destination, source, count);
}

namespace {

// The 64-byte medium path for a count above 128 (medium_copy.h's
// copy_from_64_bytes past its first case), each case with its own return.
inline void *copy_medium_above_128(void *destination, const void *source, std::uint64_t count)
{
    using medium_copy::Avx512Moves;
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if (count <= 4 * Avx512Moves::width) [[likely]] {
        medium_copy::copy_both_ends<Avx512Moves, 2>(d, s, count);
        return returned_on_its_own(destination);
    }
    if (count <= 6 * Avx512Moves::width) {
        medium_copy::copy_both_ends<Avx512Moves, 3>(d, s, count);
        return returned_on_its_own(destination);
    }
    if (count <= 8 * Avx512Moves::width) {
        medium_copy::copy_both_ends<Avx512Moves, 4>(d, s, count);
        return returned_on_its_own(destination);
    }
    medium_copy::copy_with_loop<Avx512Moves>(d, s, count);
    return returned_on_its_own(destination);
}

// After the AVX-512 variants' short path, for plans whose routes from 129
// bytes on begin with the 64-byte medium path: that path inline below the
// loaded bound, falling through from the test, the class table beyond it.
inline void *copy_medium_or_route(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.medium_end.load(std::memory_order_relaxed)) [[likely]]
        return copy_medium_above_128(destination, source, count);
    return routine_in_class(count)(destination, source, count);
}

// The AVX-512 variants' own bulk path, for a count above 128 the plan
// leaves to them, with its own return.
inline void *copy_in_variant_bulk_path(void *destination, const void *source, std::uint64_t count)
{
    avx512_moves::copy_bulk(static_cast<unsigned char *>(destination), static_cast<const unsigned char *>(source),
                            count);
    return returned_on_its_own(destination);
}

// After the AVX-512 variants' short path, for plans with a 64-byte medium
// range where the variant's counts from 129 end: those counts (if any) in
// the variant's bulk path, out of line; the range inline, falling through
// from the test; the class table beyond.
inline void *copy_gap_then_medium_or_route(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.variant_end.load(std::memory_order_relaxed)) [[unlikely]]
        return copy_in_variant_bulk_path(destination, source, count);
    return copy_medium_or_route(destination, source, count);
}

// After the AVX-512 variants' short path, for plans with no medium range
// where the variant's counts from 129 end: those counts inline in the
// variant's bulk path, falling through from the test; the class table
// beyond.
inline void *copy_variant_or_route(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.variant_end.load(std::memory_order_relaxed)) [[likely]]
        return copy_in_variant_bulk_path(destination, source, count);
    return routine_in_class(count)(destination, source, count);
}

// The AVX-512 variants' short path runs to 128 bytes: below 64 copy_short
// or, for copy_avx512bw, its byte-masked move up to 64; then the pair of
// 64-byte moves. `Beyond` takes the rest. Inlined, with all it calls, into
// the flattened entries below, which carry the instruction set. (A flag, not
// the variant: two functions' addresses compare as constants only where the
// compiler knows neither can be interposed.)
enum class ShortMove { copy_short, masked };

template <ShortMove Short, void *(*Beyond)(void *, const void *, std::uint64_t)>
inline void *copy_avx512_short_path_then(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    auto *s = static_cast<const unsigned char *>(source);
    if constexpr (Short == ShortMove::masked) {
        if (count <= 64) [[likely]] {
            avx512_moves::copy_masked(d, s, count);
            return returned_on_its_own(destination);
        }
    } else {
        if (count < 64) [[likely]]
            return copy_short(destination, source, count);
    }
    if (count <= 128) [[likely]] {
        avx512_moves::copy_pair(d, s, count);
        return returned_on_its_own(destination);
    }
    return Beyond(destination, source, count);
}

} // namespace

template <>
[[gnu::target("avx512f"), gnu::flatten]] void *copy_tuned_short_first<copy_avx512f>(void *destination,
                                                                                    const void *source,
                                                                                    std::uint64_t count)
{
    return copy_avx512_short_path_then<ShortMove::copy_short, copy_variant_or_route>(destination, source, count);
}

template <>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::flatten]] void *
copy_tuned_short_first<copy_avx512bw>(void *destination, const void *source, std::uint64_t count)
{
    return copy_avx512_short_path_then<ShortMove::masked, copy_variant_or_route>(destination, source, count);
}

template <CopyFunction Variant>
void *copy_tuned_medium_first(void *destination, const void *source, std::uint64_t count);

template <>
[[gnu::target("avx512f"), gnu::flatten]] void *copy_tuned_medium_first<copy_avx512f>(void *destination,
                                                                                     const void *source,
                                                                                     std::uint64_t count)
{
    return copy_avx512_short_path_then<ShortMove::copy_short, copy_medium_or_route>(destination, source, count);
}

template <>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::flatten]] void *
copy_tuned_medium_first<copy_avx512bw>(void *destination, const void *source, std::uint64_t count)
{
    return copy_avx512_short_path_then<ShortMove::masked, copy_medium_or_route>(destination, source, count);
}

template <CopyFunction Variant>
void *copy_tuned_medium_after_gap(void *destination, const void *source, std::uint64_t count);

template <>
[[gnu::target("avx512f"), gnu::flatten]] void *copy_tuned_medium_after_gap<copy_avx512f>(void *destination,
                                                                                         const void *source,
                                                                                         std::uint64_t count)
{
    return copy_avx512_short_path_then<ShortMove::copy_short, copy_gap_then_medium_or_route>(destination, source,
                                                                                           count);
}

template <>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::flatten]] void *
copy_tuned_medium_after_gap<copy_avx512bw>(void *destination, const void *source, std::uint64_t count)
{
    return copy_avx512_short_path_then<ShortMove::masked, copy_gap_then_medium_or_route>(destination, source, count);
}

namespace {

#define TUNED_ENTRY(variant, suffix, short_below)                                                                  \
    {"copy_tuned_" suffix, variant, copy_tuned_short_first<variant>, short_below,                                 \
     "copy_tuned_" suffix "_routes_first", copy_tuned_over<variant>, nullptr, nullptr, nullptr, nullptr}
#define TUNED_ENTRY_WITH_MEDIUM_FIRST(variant, suffix)                                                            \
    {"copy_tuned_" suffix, variant, copy_tuned_short_first<variant>, 129,                                         \
     "copy_tuned_" suffix "_routes_first", copy_tuned_over<variant>,                                              \
     "copy_tuned_" suffix "_medium_first", copy_tuned_medium_first<variant>,                                      \
     "copy_tuned_" suffix "_medium_after_gap", copy_tuned_medium_after_gap<variant>}

constexpr CopyTunedOverEntry entries[] = {
    TUNED_ENTRY(copy_sse2, "sse2", 64),
    TUNED_ENTRY(copy_ssse3, "ssse3", 64),
    TUNED_ENTRY(copy_sse2_unaligned, "sse2_unaligned", 64),
    TUNED_ENTRY(copy_avx, "avx", 64),
    TUNED_ENTRY_WITH_MEDIUM_FIRST(copy_avx512f, "avx512f"),
    TUNED_ENTRY_WITH_MEDIUM_FIRST(copy_avx512bw, "avx512bw"),
};

#undef TUNED_ENTRY_WITH_MEDIUM_FIRST

#undef TUNED_ENTRY

} // namespace

std::span<const CopyTunedOverEntry> copy_tuned_over_entries()
{
    return entries;
}

const CopyTunedOverEntry *copy_tuned_over_entry_for(CopyFunction variant)
{
    for (const CopyTunedOverEntry &entry : entries) {
        if (entry.variant == variant) return &entry;
    }
    return nullptr;
}

const CopyTunedOverEntry *copy_tuned_over_entry_of(CopyFunction routine)
{
    for (const CopyTunedOverEntry &entry : entries) {
        if (entry.name_of(routine) != nullptr) return &entry;
    }
    return nullptr;
}

CopyFunction copy_tuned_variant_under(CopyFunction routine)
{
    if (routine == copy_tuned) return copy_tuned_variant();
    const CopyTunedOverEntry *entry = copy_tuned_over_entry_of(routine);
    return entry != nullptr ? entry->variant : nullptr;
}
