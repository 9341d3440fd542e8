#include "copylib/processor/processor_registers.h"

#include <atomic>

namespace {

// volatile: each request executes the instruction afresh, as the facts'
// caching rules count on; the compiler may not merge two of them.
CpuidRegisters execute_cpuid(std::uint32_t leaf, std::uint32_t subleaf)
{
    CpuidRegisters r;
    asm volatile("cpuid" : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx) : "a"(leaf), "c"(subleaf));
    return r;
}

std::uint64_t execute_xgetbv(std::uint32_t control_register)
{
    std::uint32_t low;
    std::uint32_t high;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(control_register));
    return (std::uint64_t{high} << 32) | low;
}

// Only tests replace these, but any thread may be detecting while they read:
// atomics keep that free of data races at the cost of a plain move.
constinit std::atomic<CpuidFunction> cpuid_source{execute_cpuid};
constinit std::atomic<XgetbvFunction> xgetbv_source{execute_xgetbv};

} // namespace

CpuidRegisters read_cpuid(std::uint32_t leaf, std::uint32_t subleaf)
{
    return cpuid_source.load(std::memory_order_relaxed)(leaf, subleaf);
}

std::uint32_t read_xcr0()
{
    return static_cast<std::uint32_t>(xgetbv_source.load(std::memory_order_relaxed)(0));
}

ProcessorRegisterSource real_processor_registers()
{
    return {execute_cpuid, execute_xgetbv};
}

ProcessorRegisterSource install_processor_registers(ProcessorRegisterSource source)
{
    return {cpuid_source.exchange(source.cpuid, std::memory_order_relaxed),
            xgetbv_source.exchange(source.xgetbv, std::memory_order_relaxed)};
}
