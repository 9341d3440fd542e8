// The tuned entries with their variant fixed at compile time: fast_copy's
// target when a plan is in force. Up to four shapes per variant, the binder
// picks the one that suits the plan:
//
//   short path first   the variant's own short-path test and short copy,
//                      then the class table (route_lookup.h), which sends
//                      the counts below the plan to the variant: counts the
//                      variant copies in its short path see no other test.
//                      For plans whose routes start at or above the short
//                      path's end. The AVX-512 variants' copy inline, below
//                      a loaded bound, the counts from 129 the plan leaves
//                      to the variant (in its bulk path), before the table.
//   medium first       (the AVX-512 variants) the short path, then the
//                      64-byte medium path inline below a loaded bound,
//                      then the class table: for plans whose routes from
//                      129 bytes on begin with that path.
//   medium after gap   (the AVX-512 variants) the short path; the counts
//                      from 129 the plan leaves to the variant, below a
//                      loaded bound, out of line in its bulk path; then as
//                      medium first: for plans with a 64-byte medium range
//                      where those counts end.
//   routes first       the plan's lowest bound first, a direct jump to the
//                      variant below it, then the class table: for plans
//                      that route counts the short path would take.
//
// Past the short path the counts of a medium range reach their copy with no
// taken branch but the short path's own, and one in the range's chain of
// vector counts: on a tight loop of 192-byte copies every taken branch
// costs about a cycle of the three or four the call takes (AMD EPYC, Zen 5),
// and so does every further comparison. Any shape, a routed count ends in
// one indirect jump through the table.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "copylib/copy_function.h"

struct CopyTunedOverEntry {
    const char *name; // "copy_tuned_" and the variant's name without "copy_"
    CopyFunction variant;
    CopyFunction routine;          // short path first
    std::uint64_t short_below;     // the counts `routine` copies in the variant's short path
    const char *routes_first_name; // name and "_routes_first"
    CopyFunction routes_first;
    // The AVX-512 variants' shapes, nullptr for the others:
    const char *medium_first_name; // name and "_medium_first"
    CopyFunction medium_first;
    const char *medium_after_gap_name; // name and "_medium_after_gap"
    CopyFunction medium_after_gap;

    // The shape for a plan whose lowest route starts at `lowest_start`, and
    // whose counts from the short path's end take the variant below
    // `variant_end`, then the 64-byte medium path below `medium_end`.
    CopyFunction shape_for(std::uint64_t lowest_start, std::uint64_t variant_end, std::uint64_t medium_end) const
    {
        if (lowest_start < short_below) return routes_first;
        if (medium_first == nullptr || medium_end <= variant_end) return routine;
        return variant_end <= short_below ? medium_first : medium_after_gap;
    }

    struct Shape {
        const char *name;
        CopyFunction routine; // nullptr: the variant has no such shape
    };
    std::array<Shape, 4> shapes() const
    {
        return {{{name, routine},
                 {routes_first_name, routes_first},
                 {medium_first_name, medium_first},
                 {medium_after_gap_name, medium_after_gap}}};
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
std::span<const CopyTunedOverEntry> copy_tuned_over_entries();

// The entry whose small counts go to `variant`, or nullptr when it has none.
const CopyTunedOverEntry *copy_tuned_over_entry_for(CopyFunction variant);

// The entry `routine` is a shape of, or nullptr when it is none of them.
const CopyTunedOverEntry *copy_tuned_over_entry_of(CopyFunction routine);

// The variant `routine` sends the counts below the plan's routes to when it
// is copy_tuned (its bound variant) or one of the entries, else nullptr.
CopyFunction copy_tuned_variant_under(CopyFunction routine);
