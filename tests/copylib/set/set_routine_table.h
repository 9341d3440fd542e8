// fast_set's routines under test, one row each with the processor features
// it needs, plus the bound entry point.
#pragma once

#include <array>

#include "copylib/copylib.h"
#include "copylib/set/set_routines.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/copylib/vectors/routine_rows.h"

using SetRoutine = RoutineRow<SetFunction>;

inline constexpr std::array set_routines = {
    SetRoutine{"set_sse2", set_sse2, variant_support::baseline},
    SetRoutine{"set_avx", set_avx, variant_support::avx},
    SetRoutine{"set_avx512bw", set_avx512bw, variant_support::avx512bw},
    SetRoutine{"fast_set", fast_set, variant_support::baseline},
};
