#include "copylib/variant_names.h"

#include <iterator>

#include "copylib/fast_copy_target.h"
#include "copylib/variants.h"

namespace {

struct NamedRoutine {
    CopyFunction routine;
    const char *name;
};

constexpr NamedRoutine named_routines[] = {
    {fast_copy_dispatch, "fast_copy_dispatch"},
    {copy_sse2, "copy_sse2"},
    {copy_ssse3, "copy_ssse3"},
    {copy_sse2_unaligned, "copy_sse2_unaligned"},
    {copy_avx, "copy_avx"},
    {copy_avx512f, "copy_avx512f"},
    {copy_avx512bw, "copy_avx512bw"},
};

} // namespace

const char *copy_routine_name(CopyFunction routine)
{
    for (const NamedRoutine &named : named_routines) {
        if (named.routine == routine) {
            return named.name;
        }
    }
    return "unknown";
}
