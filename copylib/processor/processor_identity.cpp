// processor_identity: vendor code from the vendor string of CPUID leaf 0,
// family and model from the signature in leaf 1. Read afresh on every call.
#include <cstdint>

#include "copylib/copylib.h"
#include "copylib/processor/processor_registers.h"

namespace {

// Four characters of the vendor string as one register holds them, the first
// in the least significant byte.
constexpr std::uint32_t spelled(const char (&text)[5])
{
    return std::uint32_t(static_cast<unsigned char>(text[0])) |
           std::uint32_t(static_cast<unsigned char>(text[1])) << 8 |
           std::uint32_t(static_cast<unsigned char>(text[2])) << 16 |
           std::uint32_t(static_cast<unsigned char>(text[3])) << 24;
}

static_assert(spelled("ntel") == 0x6C65746E);
static_assert(spelled("cAMD") == 0x444D4163);
static_assert(spelled("Cent") == 0x746E6543);
static_assert(spelled("VIA ") == 0x20414956);
static_assert(spelled("Cyri") == 0x69727943);
static_assert(spelled("NexG") == 0x4778654E);

// The tests run in this order and the first match decides: an ECX that spells
// "ntel" is Intel whatever EBX says.
ProcessorVendor vendor_from_string(const CpuidRegisters &leaf0)
{
    if (leaf0.ecx == spelled("ntel")) return PROCESSOR_VENDOR_INTEL;
    if (leaf0.ecx == spelled("cAMD")) return PROCESSOR_VENDOR_AMD;
    if (leaf0.ebx == spelled("Cent")) return PROCESSOR_VENDOR_VIA;
    if (leaf0.ebx == spelled("VIA ")) return PROCESSOR_VENDOR_VIA;
    if (leaf0.ebx == spelled("Cyri")) return PROCESSOR_VENDOR_CYRIX;
    if (leaf0.ebx == spelled("NexG")) return PROCESSOR_VENDOR_NEXGEN;
    return PROCESSOR_VENDOR_OTHER;
}

// The same formulas for every vendor and base family: the extended family is
// always added and the extended model always joined.
constexpr std::uint32_t family_from_signature(std::uint32_t eax)
{
    return ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);
}

constexpr std::uint32_t model_from_signature(std::uint32_t eax)
{
    return ((eax >> 4) & 0xF) | ((eax >> 12) & 0xF0);
}

} // namespace

int32_t processor_identity(ProcessorVendor *vendor, uint32_t *family, uint32_t *model)
{
    const ProcessorVendor vendor_code = vendor_from_string(read_cpuid(0));
    const std::uint32_t signature = read_cpuid(1).eax;
    if (vendor) *vendor = vendor_code;
    if (family) *family = family_from_signature(signature);
    if (model) *model = model_from_signature(signature);
    return 0;
}
