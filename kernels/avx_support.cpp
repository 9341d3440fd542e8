/*
 * Decides whether AVX code can run here and turns a refusal into a message for the streaming
 * benchmark. CPUID is consulted before XCR0, and the offset is tested before either.
 */
#include "kernels/avx_support.h"

#include <cpuid.h>

namespace {

constexpr unsigned osxsave_bit = 1u << 27;
constexpr unsigned avx_bit = 1u << 28;
constexpr std::uint64_t sse_and_avx_state = 0x6;

// Executed only once OSXSAVE is known to be set: XGETBV faults otherwise.
std::uint64_t read_xcr0()
{
    std::uint32_t low;
    std::uint32_t high;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

} // namespace

bool avx_usable()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    if ((ecx & osxsave_bit) == 0 || (ecx & avx_bit) == 0) {
        return false;
    }
    // Both bits must be set: with SSE state alone, the mask leaves 0x2, which is not 0x6.
    return (read_xcr0() & sse_and_avx_state) == sse_and_avx_state;
}

const char *check_stream_avx_setup(std::int64_t, std::int64_t offset)
{
    // An offset of 48 leaves 16 and is refused.
    if (offset % 32 != 0) {
        return "copy_bench_stream needs an offset of 0, 32 or 64: it moves 32-byte aligned blocks\n";
    }
    if (!avx_usable()) {
        return "copy_bench_stream needs AVX, which this processor or operating system does not offer\n";
    }
    return nullptr;
}
