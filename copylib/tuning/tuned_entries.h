// The tuned entries: fast_copy's target when a plan is in force. Each
// reads the published route table (published_routes.h) and ends a routed
// count in one indirect jump through its class.
//
//   copy_tuned               loads its variant: for tests and tools
//   short path first         the variant's own short path (its ladder from
//                            copylib/variants, inlined), then the classes;
//                            the AVX-512 variants' copy the 64-byte medium
//                            path inline below a loaded bound first. For
//                            plans whose routes start past the short path.
//   variant before medium    (the AVX-512 variants) the short path, the
//                            variant's bulk path out of line below a loaded
//                            bound, then as short path first: for plans that
//                            leave the counts from 129 bytes to the variant.
//                            Without it, under COPYLIB_MEDIUM_COPY=192-24K,
//                            fast_copy copied 129 to 1536 bytes at 0.65 to
//                            0.89 of the four-shape entries of before (AMD
//                            EPYC, Zen 5; tuned_routing_ratios, 15 processes).
//   routes first             the plan's lowest bound first, a direct jump
//                            to the variant below it, then the classes: for
//                            plans that route counts the short path takes.
//   copy_tuned_crowded       a crowded class's routine: scans the routes.
//
// The shapes have their variant fixed at compile time; the binder picks the
// one that suits the plan (TunedEntry::shape_for).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "copylib/copy_function.h"
#include "copylib/variants/variants.h"

extern "C" void *copy_tuned(void *destination, const void *source, std::uint64_t count);
// The shapes (the AVX-512 variants' short path first in
// tuned_entries_avx512.cpp, the others in tuned_entries.cpp).
template <CopyFunction Variant>
void *copy_tuned_short_path_first(void *destination, const void *source, std::uint64_t count);
template <CopyFunction Variant>
void *copy_tuned_routes_first(void *destination, const void *source, std::uint64_t count);
template <>
[[gnu::target("avx512f")]] void *copy_tuned_short_path_first<copy_avx512f>(void *destination, const void *source,
                                                                          std::uint64_t count);
template <>
[[gnu::target("avx512f,avx512bw,bmi2")]] void *
copy_tuned_short_path_first<copy_avx512bw>(void *destination, const void *source, std::uint64_t count);
template <CopyFunction Variant>
void *copy_tuned_variant_before_medium(void *destination, const void *source, std::uint64_t count);
template <>
[[gnu::target("avx512f")]] void *copy_tuned_variant_before_medium<copy_avx512f>(void *destination,
                                                                               const void *source,
                                                                               std::uint64_t count);
template <>
[[gnu::target("avx512f,avx512bw,bmi2")]] void *
copy_tuned_variant_before_medium<copy_avx512bw>(void *destination, const void *source, std::uint64_t count);
extern "C" void *copy_tuned_crowded(void *destination, const void *source, std::uint64_t count);

struct TunedEntry {
    CopyFunction variant;
    std::uint64_t short_path_end; // the variant's short path copies the counts below it
    const char *short_path_first_name; // "copy_tuned_" + the variant without "copy_" + "_short_path_first"
    CopyFunction short_path_first;
    const char *routes_first_name; // ... + "_routes_first"
    CopyFunction routes_first;
    // The AVX-512 variants' third shape; nullptr for the others.
    const char *variant_before_medium_name; // ... + "_variant_before_medium"
    CopyFunction variant_before_medium;

    // The shape for a plan whose lowest route starts at `lowest_start`, and
    // whose counts from the short path's end take the variant below
    // `variant_end` (RouteTable).
    CopyFunction shape_for(std::uint64_t lowest_start, std::uint64_t variant_end) const
    {
        if (lowest_start < short_path_end) return routes_first;
        return variant_before_medium != nullptr && variant_end > short_path_end ? variant_before_medium
                                                                                : short_path_first;
    }
    struct Shape {
        const char *name;
        CopyFunction routine; // nullptr: the variant has no such shape
    };
    std::array<Shape, 3> shapes() const
    {
        return {{{short_path_first_name, short_path_first},
                 {routes_first_name, routes_first},
                 {variant_before_medium_name, variant_before_medium}}};
    }
    // nullptr when `shape` is none of this entry's.
    const char *name_of(CopyFunction shape) const
    {
        for (const Shape &own : shapes())
            if (own.routine != nullptr && own.routine == shape) return own.name;
        return nullptr;
    }
};

// One per variant of the selection chain, in its order.
std::span<const TunedEntry> tuned_entries();

// The entry over `variant`, or nullptr when it has none.
const TunedEntry *tuned_entry_for(CopyFunction variant);

// The entry `routine` is a shape of, or nullptr when it is none of them.
const TunedEntry *tuned_entry_of(CopyFunction routine);
