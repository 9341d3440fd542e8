// What fast_copy's dispatcher asks of tuning: the one call it makes.
#pragma once

#include "copylib/copy_function.h"

// fast_copy's target for `variant`: a tuned entry with the variant fixed
// (copy_tuned_over.h, bound over the plan in force) when the environment's
// plan gives any count a route of its own; the variant itself otherwise.
CopyFunction tuned_fast_copy_target(CopyFunction variant);
