/*
 * Maps copy routines to printable names and lists what the variants and the plan's routes need
 * from the processor. The lists are constant tables handed out as spans, so callers may keep them.
 * The name lookup compares function pointers against the dispatch routines, then the tuned
 * entries' shapes, then both tables.
 */
#include "copylib/variant_names.h"

#include <initializer_list>

#include "copylib/fast_copy_target.h"
#include "copylib/tuning/published_routes.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variants/variants.h"

namespace {

// In selection order, not sorted by level: copy_sse2_unaligned needs 0 but follows copy_ssse3 at
// 6, so a search by level must not stop at the first entry too high.
constexpr CopyVariantEntry variant_entries[] = {
    {"copy_sse2", copy_sse2, 0, "SSE2"},
    {"copy_ssse3", copy_ssse3, 6, "SSSE3"},
    {"copy_sse2_unaligned", copy_sse2_unaligned, 0, "SSE2"},
    {"copy_avx", copy_avx, 11, "AVX"},
    {"copy_avx512f", copy_avx512f, 15, "AVX-512F"},
    {"copy_avx512bw", copy_avx512bw, 16, "AVX-512BW/DQ/VL and BMI2"},
};

// The routes a tuning plan adds, with the same fields.
constexpr CopyVariantEntry tuning_entries[] = {
    {"copy_string_move", copy_string_move, 0, "none beyond x86-64 (REP MOVSB)"},
    {"copy_medium_avx", copy_medium_avx, 11, "AVX"},
    {"copy_medium_avx512", copy_medium_avx512, 15, "AVX-512F"},
};

constexpr struct {
    CopyFunction routine;
    const char *name;
} binding_names[] = {
    {fast_copy_dispatch, "fast_copy_dispatch"},
    {copy_tuned, "copy_tuned"},
    {copy_tuned_first_call, "copy_tuned_first_call"},
    {copy_tuned_crowded, "copy_tuned_crowded"},
};

} // namespace

std::span<const CopyVariantEntry> copy_variant_entries()
{
    return variant_entries;
}

std::span<const CopyVariantEntry> tuning_route_entries()
{
    return tuning_entries;
}

const char *copy_routine_name(CopyFunction routine)
{
    for (const auto &binding : binding_names) {
        if (binding.routine == routine) {
            return binding.name;
        }
    }
    if (const TunedEntry *entry = tuned_entry_of(routine)) return entry->name_of(routine);
    // The array is wrapped in a span because the elements of a braced list must share one type.
    for (const auto &entries : {std::span<const CopyVariantEntry>(variant_entries), tuning_route_entries()}) {
        for (const CopyVariantEntry &entry : entries) {
            if (entry.routine == routine) {
                return entry.name;
            }
        }
    }
    return "unknown";
}
