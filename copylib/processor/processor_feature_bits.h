// Bit numbers of the CPUID and XCR0 feature flags that the processor facts test.
#pragma once

#include <cstdint>

namespace leaf1_ecx {
inline constexpr unsigned sse3 = 0;
inline constexpr unsigned pclmulqdq = 1;
inline constexpr unsigned ssse3 = 9;
inline constexpr unsigned fma = 12;
inline constexpr unsigned sse4_1 = 19;
inline constexpr unsigned sse4_2 = 20;
inline constexpr unsigned popcnt = 23;
inline constexpr unsigned aes = 25;
inline constexpr unsigned osxsave = 27;
inline constexpr unsigned avx = 28;
inline constexpr unsigned f16c = 29;
} // namespace leaf1_ecx

// CPUID leaf 7, subleaf 0.
namespace leaf7_ebx {
inline constexpr unsigned bmi1 = 3;
inline constexpr unsigned avx2 = 5;
inline constexpr unsigned bmi2 = 8;
inline constexpr unsigned avx512f = 16;
inline constexpr unsigned avx512dq = 17;
inline constexpr unsigned avx512bw = 30;
inline constexpr unsigned avx512vl = 31;
} // namespace leaf7_ebx

// CPUID leaf 0x80000001.
namespace extended_leaf1_ecx {
inline constexpr unsigned lzcnt = 5;
} // namespace extended_leaf1_ecx

// XCR0: register states that the operating system saves and restores.
namespace xcr0 {
inline constexpr unsigned sse_state = 1;
inline constexpr unsigned avx_state = 2;
inline constexpr unsigned opmask_state = 5;
inline constexpr unsigned zmm_upper_halves_state = 6;  // upper halves of ZMM0 to ZMM15
inline constexpr unsigned zmm16_to_31_state = 7;
} // namespace xcr0

constexpr bool bit_is_set(std::uint32_t value, unsigned bit)
{
    return ((value >> bit) & 1u) != 0;
}
