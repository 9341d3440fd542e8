/*
 * Packs vendor text, family, model and register values into the answers an emulated processor
 * gives, and lists the leaves requested of it.
 */
#include "tests/copylib/detect_emulation.h"

namespace {

std::uint32_t four_characters(const char *text)
{
    std::uint32_t value = 0;
    // Runs backwards so that the first character lands in the lowest byte: "Genu" gives
    // 0x756E6547.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(text[i]);
    return value;
}

} // namespace

CpuidAnswer vendor_leaf(std::uint32_t highest_leaf, const char (&vendor)[13])
{
    // Registers are stored as EAX, EBX, ECX, EDX, so the vendor's last four characters come before
    // its middle four.
    return {0, 0, {highest_leaf, four_characters(vendor), four_characters(vendor + 8), four_characters(vendor + 4)}};
}

CpuidAnswer leaf1(std::uint32_t eax, std::uint32_t ecx)
{
    return {1, 0, {eax, 0, ecx, 0}};
}

CpuidAnswer cpuid_answer(std::uint32_t leaf, std::uint32_t eax, std::uint32_t ebx, std::uint32_t ecx, std::uint32_t edx,
                         std::uint32_t subleaf)
{
    return {leaf, subleaf, {eax, ebx, ecx, edx}};
}

std::uint32_t signature(std::uint32_t family, std::uint32_t model)
{
    const std::uint32_t base_family = family > 0xF ? 0xF : family;
    const std::uint32_t extended_family = family - base_family;
    // Family 0x19, model 0x61 gives 0xA60F10.
    return (extended_family << 20) | ((model >> 4) << 16) | (base_family << 8) | ((model & 0xF) << 4);
}

std::vector<std::uint32_t> requested_leaves()
{
    std::vector<std::uint32_t> leaves;
    for (const CpuidRequest &request : emulated_cpuid_requests()) leaves.push_back(request.leaf);
    return leaves;
}
