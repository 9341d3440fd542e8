// Which medium routine goes with which variant: the same instruction set, so
// that a processor that runs the variant runs its medium path too.
#include "copylib/tuning/medium_copy_for.h"

#include "copylib/variants/variants.h"

namespace {

bool runs_avx512(CopyFunction variant) { return variant == copy_avx512bw || variant == copy_avx512f; }

} // namespace

CopyFunction medium_copy_for(CopyFunction variant, const char **why_not)
{
    const char *reason = "has no medium path for this routine";
    if (runs_avx512(variant)) return copy_medium_avx512;
    if (variant == copy_avx) return copy_medium_avx;
    if (variant == copy_sse2 || variant == copy_ssse3 || variant == copy_sse2_unaligned)
        reason = "needs AVX: the SSE variants have no medium path";
    if (why_not != nullptr) *why_not = reason;
    return nullptr;
}

// The 32-byte path runs wherever a medium path does: every variant that has
// one needs AVX at least.
CopyFunction medium_copy_of_width(CopyFunction variant, std::uint32_t width, const char **why_not)
{
    const CopyFunction own = medium_copy_for(variant, why_not);
    if (own == nullptr || width == 0) return own;
    if (width == 32) return copy_medium_avx;
    if (width == 64 && runs_avx512(variant)) return copy_medium_avx512;
    if (why_not != nullptr)
        *why_not = width == 64 ? "names the 64-byte medium path (:64), which needs an AVX-512 variant"
                               : "names a medium path width other than :32 or :64";
    return nullptr;
}

const char *medium_copy_refusal(CopyFunction variant, const CountRanges &ranges)
{
    const char *why_not = nullptr;
    for (std::size_t i = 0; i < ranges.size; ++i) {
        if (medium_copy_of_width(variant, ranges.ranges[i].width, &why_not) == nullptr) return why_not;
    }
    return nullptr;
}
