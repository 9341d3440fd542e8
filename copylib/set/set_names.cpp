/*
 * Keeps the fill routines in one constant table, handed out as a span and searched for names; the
 * dispatcher is no entry, so its name is checked before the search.
 */
#include "copylib/set/set_names.h"

#include "copylib/set/fast_set_target.h"
#include "copylib/set/set_routines.h"

namespace {

constexpr RoutineEntry<SetFunction> entries[] = {
    {"set_sse2", set_sse2, 0, "SSE2"},
    {"set_avx", set_avx, 11, "AVX"},
    {"set_avx512bw", set_avx512bw, 16, "AVX-512BW/DQ/VL and BMI2"},
};

} // namespace

std::span<const RoutineEntry<SetFunction>> set_routine_entries()
{
    return entries;
}

const char *set_routine_name(SetFunction routine)
{
    if (routine == fast_set_dispatch) {
        return "fast_set_dispatch";
    }
    return routine_name_in(set_routine_entries(), routine, "unknown");
}
