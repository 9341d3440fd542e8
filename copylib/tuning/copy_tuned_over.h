// The tuned entries with their variant fixed at compile time: fast_copy's
// target when a plan is in force. Two shapes per variant, the binder picks
// the one that suits the plan:
//
//   short path first   the variant's own short-path test and short copy,
//                      then the class table (route_lookup.h), which sends
//                      the counts below the plan to the variant: counts the
//                      variant copies in its short path see no other test.
//                      For plans whose routes start at or above the short
//                      path's end.
//   medium first       (the AVX-512 variants) the short path; then inline,
//                      each below a loaded bound, the variant's own bulk
//                      path for the counts from 129 that the plan leaves to
//                      the variant, and the 64-byte medium path for a
//                      medium range that follows them; then the class
//                      table. For every plan whose routes start at or above
//                      the short path's end: a count below the plan's
//                      lowest range or in its first medium range reaches
//                      its copy with no jump.
//   routes first       the plan's lowest bound first, a direct jump to the
//                      variant below it, then the class table: for plans
//                      that route counts the short path would take.
//
// Either way a routed count ends in one indirect jump through the table.
#pragma once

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
    const char *medium_first_name; // name and "_medium_first"; nullptr when the variant has no such shape
    CopyFunction medium_first;

    // The shape for a plan whose lowest route starts at `lowest_start`.
    CopyFunction shape_for(std::uint64_t lowest_start) const
    {
        if (lowest_start < short_below) return routes_first;
        return medium_first != nullptr ? medium_first : routine;
    }
    const char *name_of(CopyFunction shape) const
    {
        if (shape == routes_first) return routes_first_name;
        return shape == medium_first ? medium_first_name : name;
    }
};

// One per variant of the selection chain, in its order.
std::span<const CopyTunedOverEntry> copy_tuned_over_entries();

// The entry whose small counts go to `variant`, or nullptr when it has none.
const CopyTunedOverEntry *copy_tuned_over_entry_for(CopyFunction variant);

// The entry `routine` is either shape of, or nullptr when it is none of them.
const CopyTunedOverEntry *copy_tuned_over_entry_of(CopyFunction routine);

// The variant `routine` sends the counts below the plan's routes to when it
// is copy_tuned (its bound variant) or one of the entries, else nullptr.
CopyFunction copy_tuned_variant_under(CopyFunction routine);
