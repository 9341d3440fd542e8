/*
 * Stands in for the processor's CPUID and XGETBV by installing two functions that answer from a
 * table. Both share file-level state: the current table and the request log, which grows until it
 * is cleared.
 */
#include "copylib/testing/testing_emulated_processor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "copylib/processor/processor_feature_bits.h"

namespace {

// Tests drive the library from one thread, so plain variables do.
EmulatedProcessor current_processor;
std::vector<CpuidRequest> cpuid_requests;
std::size_t xgetbv_requests = 0;

CpuidRegisters answer_cpuid(std::uint32_t leaf, std::uint32_t subleaf)
{
    // The first match wins, so a duplicate leaf and subleaf later in the table is never reached.
    for (const CpuidAnswer &answer : current_processor.cpuid)
        if (answer.leaf == leaf && answer.subleaf == subleaf) return answer.registers;
    return {};
}

CpuidRegisters emulated_cpuid(std::uint32_t leaf, std::uint32_t subleaf)
{
    cpuid_requests.push_back({leaf, subleaf});
    return answer_cpuid(leaf, subleaf);
}

std::uint64_t emulated_xgetbv(std::uint32_t control_register)
{
    ++xgetbv_requests;
    // Asks answer_cpuid, not emulated_cpuid, so that this check leaves no entry in the log a test
    // inspects.
    if (!bit_is_set(answer_cpuid(1, 0).ecx, leaf1_ecx::osxsave)) {
        // The real instruction raises #UD here.
        std::fputs("emulated processor: XGETBV executed without OSXSAVE\n", stderr);
        std::abort();
    }
    return control_register == 0 ? current_processor.xcr0 : 0;
}

} // namespace

void emulate_processor(const EmulatedProcessor &processor)
{
    // Table and log are ready before the functions that use them go in.
    current_processor = processor;
    clear_emulated_requests();
    install_processor_registers({emulated_cpuid, emulated_xgetbv});
}

void stop_emulating_processor()
{
    install_processor_registers(real_processor_registers());
}

// A reference to the live log: later requests and clears show through it.
const std::vector<CpuidRequest> &emulated_cpuid_requests()
{
    return cpuid_requests;
}

std::size_t emulated_cpuid_count(std::uint32_t leaf)
{
    return static_cast<std::size_t>(std::count_if(cpuid_requests.begin(), cpuid_requests.end(),
                                                  [leaf](const CpuidRequest &r) { return r.leaf == leaf; }));
}

std::size_t emulated_xgetbv_count()
{
    return xgetbv_requests;
}

void clear_emulated_requests()
{
    cpuid_requests.clear();
    xgetbv_requests = 0;
}
