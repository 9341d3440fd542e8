// fast_compare's and fast_differ's routines under test, one row each with
// the processor features it needs, plus the bound entry points.
#pragma once

#include <array>

#include "copylib/compare/compare_routines.h"
#include "copylib/copylib.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/copylib/vectors/routine_rows.h"

using CompareRoutine = RoutineRow<CompareFunction>;

// The order of the first differing bytes.
inline constexpr std::array order_routines = {
    CompareRoutine{"compare_sse2", compare_sse2, variant_support::baseline},
    CompareRoutine{"compare_avx", compare_avx, variant_support::avx},
    CompareRoutine{"compare_avx512bw", compare_avx512bw, variant_support::avx512bw},
    CompareRoutine{"fast_compare", fast_compare, variant_support::baseline},
};

// Only whether the blocks differ.
inline constexpr std::array difference_routines = {
    CompareRoutine{"differ_sse2", differ_sse2, variant_support::baseline},
    CompareRoutine{"differ_avx", differ_avx, variant_support::avx},
    CompareRoutine{"differ_avx512bw", differ_avx512bw, variant_support::avx512bw},
    CompareRoutine{"fast_differ", fast_differ, variant_support::baseline},
};
