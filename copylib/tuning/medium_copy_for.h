// Which medium routine goes with which variant, at the variant's own width
// or at a width a plan's range names.
#pragma once

#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/tuning/count_ranges.h"

// The medium routine that goes with a variant (copy_medium_avx512 for the
// AVX-512 variants, copy_medium_avx for copy_avx), or nullptr with the
// reason in *why_not (why_not may be null).
CopyFunction medium_copy_for(CopyFunction variant, const char **why_not);

// The medium routine of `width` bytes (32 or 64; 0: the variant's own) that
// a processor running `variant` runs too, or nullptr with the reason.
CopyFunction medium_copy_of_width(CopyFunction variant, std::uint32_t width, const char **why_not);

// Why a medium-copy list is refused as a whole over `variant` (the variant
// has no medium path, or a range names a width it cannot run); nullptr
// when the list applies, or is empty.
const char *medium_copy_refusal(CopyFunction variant, const CountRanges &ranges);
