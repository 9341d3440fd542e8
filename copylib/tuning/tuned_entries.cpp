// copy_tuned, the crowded classes' routine, and the shapes of the entries
// over the variants but the AVX-512 ones (tuned_entries_avx512.cpp).
#include "copylib/tuning/tuned_entries.h"

#include <atomic>
#include <cstdint>

#include "copylib/tuning/published_routes.h"
#include "copylib/variants/misalignment/copy_sse2_short.h"
#include "copylib/variants/size_classes.h"
#include "copylib/variants/variants.h"

namespace {

// The short copy each variant but the AVX-512 ones makes below
// size_class::short_copy_end.
template <CopyFunction Variant>
constexpr CopyFunction short_copy_of = copy_short;
// Instantiating the short-path shape for copy_sse2 reads this value, so the specialization has to
// come before the entries table, which takes that shape's address.
template <>
constexpr CopyFunction short_copy_of<copy_sse2> = copy_sse2_short;

} // namespace

// Until a binding is published, lowest_start is 0, so no count passes the first test and the call
// reaches copy_tuned_first_call through its class. The loads are separate, so a call during a
// rebind may mix old and new values; it still copies right, because every routine ever stored
// copies exactly at every count.
extern "C" void *copy_tuned(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.lowest_start.load(std::memory_order_relaxed))
        return tuned_routes.variant.load(std::memory_order_acquire)(destination, source, count);
    return copy_on_class_route(destination, source, count);
}

// Serves a class that one bound cannot split: the routes are tested in order for this very count,
// and the call passes on to the routine found.
extern "C" void *copy_tuned_crowded(void *destination, const void *source, std::uint64_t count)
{
    return routine_by_scan(count)(destination, source, count);
}

// Variant is a template argument, so the counts below the lowest route need no pointer load. With
// a lowest start of 4096, 4095 goes to Variant and 4096 to its class.
template <CopyFunction Variant>
void *copy_tuned_routes_first(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.lowest_start.load(std::memory_order_relaxed)) [[likely]]
        return Variant(destination, source, count);
    return copy_on_class_route(destination, source, count);
}

// noipa: GCC would split it, the table lookup outlined into a clone shared by
// the variants, reached by one more jump; whole, it is the code the shape
// promises (tests/copylib/disassembly_check.py).
template <CopyFunction Variant>
[[gnu::noipa]] void *copy_tuned_short_path_first(void *destination, const void *source, std::uint64_t count)
{
    // The plan is not consulted here, so a route starting below this bound would be ignored.
    // TunedEntry::shape_for keeps to that by choosing routes_first whenever lowest_start is below
    // short_path_end.
    if (count < size_class::short_copy_end) [[likely]]
        return short_copy_of<Variant>(destination, source, count);
    return copy_on_class_route(destination, source, count);
}

namespace {

// Becomes TunedEntry::short_path_end, and must match where the variant's short-path shape stops
// copying by itself, or shape_for would pick a shape that skips routes.
template <CopyFunction Variant>
constexpr std::uint64_t short_path_end_of = size_class::short_copy_end;
template <>
constexpr std::uint64_t short_path_end_of<copy_avx512f> = size_class::pair_move_end;
template <>
constexpr std::uint64_t short_path_end_of<copy_avx512bw> = size_class::pair_move_end;

// The initializers are positional and must follow the field order of TunedEntry. Naming the shapes
// here also instantiates the templates defined above.
#define TUNED_ENTRY(variant, suffix, third_name, third)                                                            \
    {variant,                                                                                                       \
     short_path_end_of<variant>,                                                                                    \
     "copy_tuned_" suffix "_short_path_first",                                                                      \
     copy_tuned_short_path_first<variant>,                                                                          \
     "copy_tuned_" suffix "_routes_first",                                                                          \
     copy_tuned_routes_first<variant>,                                                                              \
     third_name,                                                                                                    \
     third}
#define TWO_SHAPES(variant, suffix) TUNED_ENTRY(variant, suffix, nullptr, nullptr)
#define THREE_SHAPES(variant, suffix)                                                                              \
    TUNED_ENTRY(variant, suffix, "copy_tuned_" suffix "_variant_before_medium",                                    \
                copy_tuned_variant_before_medium<variant>)

constexpr TunedEntry entries[] = {
    TWO_SHAPES(copy_sse2, "sse2"),
    TWO_SHAPES(copy_ssse3, "ssse3"),
    TWO_SHAPES(copy_sse2_unaligned, "sse2_unaligned"),
    TWO_SHAPES(copy_avx, "avx"),
    THREE_SHAPES(copy_avx512f, "avx512f"),
    THREE_SHAPES(copy_avx512bw, "avx512bw"),
};

#undef THREE_SHAPES
#undef TWO_SHAPES
#undef TUNED_ENTRY

} // namespace

std::span<const TunedEntry> tuned_entries()
{
    return entries;
}

const TunedEntry *tuned_entry_for(CopyFunction variant)
{
    for (const TunedEntry &entry : entries) {
        // Only the plain variant matches; one of its tuned shapes gives nullptr here and is looked
        // up with tuned_entry_of.
        if (entry.variant == variant) return &entry;
    }
    return nullptr;
}

const TunedEntry *tuned_entry_of(CopyFunction routine)
{
    for (const TunedEntry &entry : entries) {
        // name_of skips absent shapes, so a null routine doesn't match a two-shape entry.
        // copy_tuned and copy_tuned_crowded belong to no entry and give nullptr too.
        if (entry.name_of(routine) != nullptr) return &entry;
    }
    return nullptr;
}
