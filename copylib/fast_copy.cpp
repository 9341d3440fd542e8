// The library's entry point: one pointer, bound on the first call to the
// variant that suits the processor.
#include <atomic>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/processor/processor_feature_bits.h"
#include "copylib/processor/processor_registers.h"
#include "copylib/tuning/tuned_binding.h"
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

// Constant-initialised: valid before any code of the program runs.
constinit std::atomic<CopyFunction> fast_copy_target{fast_copy_dispatch};

// With a tuning plan in the environment that gives any count a route of its
// own, fast_copy binds the variant's tuned entry; otherwise the variant.
extern "C" void *fast_copy_dispatch(void *destination, const void *source, std::uint64_t count)
{
    const CopyFunction variant = tuned_fast_copy_target(select_copy_variant());
    // Release: a thread that reaches the variant through the pointer also
    // sees the threshold initialised above.
    fast_copy_target.store(variant, std::memory_order_release);
    return variant(destination, source, count);
}

// Once bound: one load and one indirect jump, no frame and no look at the
// arguments.
extern "C" void *fast_copy(void *destination, const void *source, std::uint64_t count)
{
    return fast_copy_target.load(std::memory_order_acquire)(destination, source, count);
}

extern "C" CopyFunction get_fast_copy_target(void)
{
    return fast_copy_target.load(std::memory_order_acquire);
}
