// fast_move's routines under test, one row each with the processor features
// it needs, plus the bound entry point.
#pragma once

#include <array>

#include "copylib/copylib.h"
#include "copylib/move/move_routines.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/copylib/vectors/routine_rows.h"

using MoveRoutine = RoutineRow<CopyFunction>;

inline constexpr std::array move_routines = {
    MoveRoutine{"move_sse2", move_sse2, variant_support::baseline},
    MoveRoutine{"move_avx", move_avx, variant_support::avx},
    MoveRoutine{"move_avx512bw", move_avx512bw, variant_support::avx512bw},
    MoveRoutine{"fast_move", fast_move, variant_support::baseline},
};
