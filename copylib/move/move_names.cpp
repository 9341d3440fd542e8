/*
 * Lists the routines behind fast_move in one table and finds a routine's name there by its
 * pointer.
 */
#include "copylib/move/move_names.h"

#include "copylib/move/fast_move_target.h"
#include "copylib/move/move_routines.h"

namespace {

constexpr RoutineEntry<CopyFunction> entries[] = {
    {"move_sse2", move_sse2, 0, "SSE2"},
    {"move_avx", move_avx, 11, "AVX"},
    {"move_avx512bw", move_avx512bw, 16, "AVX-512BW/DQ/VL and BMI2"},
};

} // namespace

std::span<const RoutineEntry<CopyFunction>> move_routine_entries()
{
    return entries;
}

const char *move_routine_name(CopyFunction routine)
{
    // The dispatcher has no table entry, so without this test an unbound fast_move would be named
    // "unknown".
    if (routine == fast_move_dispatch) {
        return "fast_move_dispatch";
    }
    return routine_name_in(move_routine_entries(), routine, "unknown");
}
