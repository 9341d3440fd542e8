/*
 * Keeps two constant tables that tie each routine to its name and needs, and hands them out as
 * spans, which stay valid because the tables are static. compare_routine_name goes the other way,
 * from a pointer back to a name.
 */
#include "copylib/compare/compare_names.h"

#include "copylib/compare/compare_routines.h"
#include "copylib/compare/fast_compare_target.h"

namespace {

constexpr RoutineEntry<CompareFunction> compare_entries[] = {
    {"compare_sse2", compare_sse2, 0, "SSE2"},
    {"compare_avx", compare_avx, 11, "AVX"},
    {"compare_avx512bw", compare_avx512bw, 16, "AVX-512BW/DQ/VL and BMI2"},
};

constexpr RoutineEntry<CompareFunction> differ_entries[] = {
    {"differ_sse2", differ_sse2, 0, "SSE2"},
    {"differ_avx", differ_avx, 11, "AVX"},
    {"differ_avx512bw", differ_avx512bw, 16, "AVX-512BW/DQ/VL and BMI2"},
};

} // namespace

std::span<const RoutineEntry<CompareFunction>> compare_routine_entries()
{
    return compare_entries;
}

std::span<const RoutineEntry<CompareFunction>> differ_routine_entries()
{
    return differ_entries;
}

const char *compare_routine_name(CompareFunction routine)
{
    // The dispatchers stand in neither table, so they are matched here first.
    if (routine == fast_compare_dispatch) return "fast_compare_dispatch";
    if (routine == fast_differ_dispatch) return "fast_differ_dispatch";
    // The null fallback marks a miss, which sends the search on to the differ table; only a miss
    // there too gives "unknown".
    const char *name = routine_name_in(compare_routine_entries(), routine, nullptr);
    return name != nullptr ? name : routine_name_in(differ_routine_entries(), routine, "unknown");
}
