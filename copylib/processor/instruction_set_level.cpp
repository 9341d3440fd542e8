// instruction_set_level: how far the processor, with its operating system,
// gets up one fixed chain of feature tests. The chain stops at the first
// failed test, so each level implies every test below it.
#include "copylib/copylib.h"
#include "copylib/processor/processor_feature_bits.h"
#include "copylib/processor/processor_level_cache.h"
#include "copylib/processor/processor_registers.h"

constinit std::atomic<std::int32_t> instruction_set_level_cache{level_not_computed};

namespace {

constexpr bool all_bits_set(std::uint32_t value, std::uint32_t mask)
{
    return (value & mask) == mask;
}

constexpr std::uint32_t avx_register_states = (1u << xcr0::sse_state) | (1u << xcr0::avx_state);
constexpr std::uint32_t avx512_register_states =
    (1u << xcr0::opmask_state) | (1u << xcr0::zmm_upper_halves_state) | (1u << xcr0::zmm16_to_31_state);

std::int32_t climb_feature_chain()
{
    using namespace leaf1_ecx;
    const std::uint32_t ecx = read_cpuid(1).ecx;
    if (!bit_is_set(ecx, sse3)) return 4;
    if (!bit_is_set(ecx, ssse3)) return 5;
    if (!bit_is_set(ecx, sse4_1)) return 6;
    // Level 7 is never produced: SSE4.1 leads straight to 8.
    if (!bit_is_set(ecx, popcnt)) return 8;
    if (!bit_is_set(ecx, sse4_2)) return 9;
    // XGETBV faults without OSXSAVE, so XCR0 is read only after this test.
    if (!bit_is_set(ecx, osxsave)) return 10;
    if (!all_bits_set(read_xcr0(), avx_register_states)) return 10;
    if (!bit_is_set(ecx, avx)) return 10;
    if (!bit_is_set(ecx, pclmulqdq) || !bit_is_set(ecx, aes)) return 11;

    // Leaf 7 is reached without asking the highest leaf: a processor with AVX,
    // PCLMULQDQ and AES has it.
    const std::uint32_t ebx7 = read_cpuid(7, 0).ebx;
    if (!bit_is_set(ebx7, leaf7_ebx::avx2)) return 12;
    if (!bit_is_set(ecx, fma) || !bit_is_set(ecx, f16c) || !bit_is_set(ebx7, leaf7_ebx::bmi1) ||
        !bit_is_set(ebx7, leaf7_ebx::bmi2))
        return 13;
    if (!bit_is_set(read_cpuid(0x80000001).ecx, extended_leaf1_ecx::lzcnt)) return 13;

    if (!bit_is_set(ebx7, leaf7_ebx::avx512f)) return 14;
    // A second read, of the AVX-512 states alone.
    if (!all_bits_set(read_xcr0(), avx512_register_states)) return 14;
    if (!bit_is_set(ebx7, leaf7_ebx::avx512dq) || !bit_is_set(ebx7, leaf7_ebx::avx512bw) ||
        !bit_is_set(ebx7, leaf7_ebx::avx512vl))
        return 15;
    return 16;
}

} // namespace

int32_t instruction_set_level(void)
{
    const std::int32_t cached = instruction_set_level_cache.load(std::memory_order_relaxed);
    if (cached >= 0) return cached;
    const std::int32_t level = climb_feature_chain();
    instruction_set_level_cache.store(level, std::memory_order_relaxed);
    return level;
}
