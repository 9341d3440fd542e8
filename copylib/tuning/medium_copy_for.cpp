// Which medium routine goes with which variant: the same instruction set, so
// that a processor that runs the variant runs its medium path too.
#include "copylib/tuning/copy_tuned.h"
#include "copylib/variants/variants.h"

CopyFunction medium_copy_for(CopyFunction variant, const char **why_not)
{
    const char *reason = "has no medium path for this routine";
    if (variant == copy_avx512bw || variant == copy_avx512f) return copy_medium_avx512;
    if (variant == copy_avx) return copy_medium_avx;
    if (variant == copy_sse2 || variant == copy_ssse3 || variant == copy_sse2_unaligned)
        reason = "needs AVX: the SSE variants have no medium path";
    if (why_not != nullptr) *why_not = reason;
    return nullptr;
}
