// The one way the library reaches CPUID and XGETBV. By default the real
// instructions run; tests install an emulated processor instead, so that every
// processor fact can be checked against known register values on any machine.
#pragma once

#include <cstdint>

struct CpuidRegisters {
    std::uint32_t eax;
    std::uint32_t ebx;
    std::uint32_t ecx;
    std::uint32_t edx;
};

using CpuidFunction = CpuidRegisters (*)(std::uint32_t leaf, std::uint32_t subleaf);
using XgetbvFunction = std::uint64_t (*)(std::uint32_t control_register);

struct ProcessorRegisterSource {
    CpuidFunction cpuid;
    XgetbvFunction xgetbv;
};

// CPUID with EAX = leaf and ECX = subleaf (0 for leaves without subleaves).
CpuidRegisters read_cpuid(std::uint32_t leaf, std::uint32_t subleaf = 0);

// The low 32 bits of XCR0, the register states the operating system saves.
// XGETBV faults unless CPUID leaf 1 reported OSXSAVE: call only after that test.
std::uint32_t read_xcr0();

// The CPUID and XGETBV instructions of the machine itself.
ProcessorRegisterSource real_processor_registers();

// Makes `source` answer every later read and returns the source it replaces.
ProcessorRegisterSource install_processor_registers(ProcessorRegisterSource source);
