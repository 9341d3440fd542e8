// copy_tuned_over<variant>: copy_tuned with its variant fixed at compile time,
// fast_copy's target when a plan is in force. Small counts cost one
// comparison and a direct tail jump to the variant: no second load and no
// indirect jump, which the generic copy_tuned needs to find its variant.
// Every other count takes copy_tuned's routes.
#pragma once

#include <span>

#include "copylib/copy_function.h"

struct CopyTunedOverEntry {
    const char *name; // "copy_tuned_" and the variant's name without "copy_"
    CopyFunction variant;
    CopyFunction routine;
};

// One per variant of the selection chain, in its order.
std::span<const CopyTunedOverEntry> copy_tuned_over_entries();

// The entry whose small counts go to `variant`, or nullptr when it has none.
const CopyTunedOverEntry *copy_tuned_over_entry_for(CopyFunction variant);

// The entry `routine` is, or nullptr when it is none of them.
const CopyTunedOverEntry *copy_tuned_over_entry_of(CopyFunction routine);

// The variant `routine` sends the counts below the plan's routes to when it
// is copy_tuned (its bound variant) or one of the entries, else nullptr.
CopyFunction copy_tuned_variant_under(CopyFunction routine);
