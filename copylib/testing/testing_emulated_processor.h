// For tests only: an emulated processor behind the library's CPUID and XGETBV
// reads. It answers from a table of register values and logs every request,
// so a test can see which leaves were executed, in which order, and how often
// XGETBV ran.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "copylib/processor/processor_registers.h"

struct CpuidAnswer {
    std::uint32_t leaf;
    std::uint32_t subleaf;  // 0 for leaves without subleaves
    CpuidRegisters registers;
};

struct EmulatedProcessor {
    // A request that matches no entry (leaf and subleaf) is answered with zeros.
    std::vector<CpuidAnswer> cpuid;
    // What XGETBV with ECX = 0 returns. Like the real instruction, XGETBV
    // aborts the process when leaf 1 does not report OSXSAVE.
    std::uint64_t xcr0 = 0;
};

struct CpuidRequest {
    std::uint32_t leaf;
    std::uint32_t subleaf;
    bool operator==(const CpuidRequest &) const = default;
};

// Installs `processor` as the register source and clears the request log.
void emulate_processor(const EmulatedProcessor &processor);
// Reinstalls the machine's own instructions.
void stop_emulating_processor();

const std::vector<CpuidRequest> &emulated_cpuid_requests();
std::size_t emulated_cpuid_count(std::uint32_t leaf);
std::size_t emulated_xgetbv_count();
void clear_emulated_requests();
