#include "copylib/variant_names.h"

#include "copylib/fast_copy_target.h"
#include "copylib/variants/variants.h"

namespace {

constexpr CopyVariantEntry variant_entries[] = {
    {"copy_sse2", copy_sse2, 0, "SSE2"},
    {"copy_ssse3", copy_ssse3, 6, "SSSE3"},
    {"copy_sse2_unaligned", copy_sse2_unaligned, 0, "SSE2"},
    {"copy_avx", copy_avx, 11, "AVX"},
    {"copy_avx512f", copy_avx512f, 15, "AVX-512F"},
    {"copy_avx512bw", copy_avx512bw, 16, "AVX-512BW/DQ/VL and BMI2"},
};

} // namespace

std::span<const CopyVariantEntry> copy_variant_entries()
{
    return variant_entries;
}

const char *copy_routine_name(CopyFunction routine)
{
    if (routine == fast_copy_dispatch) {
        return "fast_copy_dispatch";
    }
    for (const CopyVariantEntry &entry : variant_entries) {
        if (entry.routine == routine) {
            return entry.name;
        }
    }
    return "unknown";
}
