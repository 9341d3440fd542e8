#include "copylib/variants/variant_selection.h"

#include <cstdint>

#include "copylib/copylib.h"
#include "copylib/processor/processor_feature_bits.h"
#include "copylib/processor/processor_registers.h"
#include "copylib/variants/variants.h"

namespace {

// CPUID leaf 1 read directly, not through the instruction-set level.
bool processor_reports_ssse3()
{
    return bit_is_set(read_cpuid(1).ecx, leaf1_ecx::ssse3);
}

} // namespace

// The chain stops at the first failed test: a stronger capability further
// down never overrides that failure, and the predicates are asked only as far
// as the chain gets.
CopyFunction select_copy_variant()
{
    // Only for its side effect: the variants read the threshold directly.
    get_nontemporal_threshold();
    if (!processor_reports_ssse3()) {
        return copy_sse2;
    }
    if (unaligned_load_rating() == 0) {
        return copy_ssse3;
    }
    if (store256_rating() == 0) {
        return copy_sse2_unaligned;
    }
    const std::int32_t level = instruction_set_level();
    if (level < 15) {
        return copy_avx;
    }
    if (level < 16) {
        return copy_avx512f;
    }
    return copy_avx512bw;
}
