// detect_cache_leaf2: sizes from the descriptor bytes of CPUID leaf 2.
#include <algorithm>

#include "copylib/processor/data_cache_info.h"
#include "copylib/processor/processor_registers.h"

namespace {

// EAX, EBX, ECX, EDX, each least significant byte first; position 0, the
// iteration count, is cleared. Bit 31 of a register (its "no descriptors"
// flag) is not examined: all 16 bytes are looked up.
std::array<std::uint8_t, 16> descriptor_bytes(const CpuidRegisters &r)
{
    const std::uint32_t registers[4] = {r.eax, r.ebx, r.ecx, r.edx};
    std::array<std::uint8_t, 16> bytes{};
    for (unsigned i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(registers[i / 4] >> (8 * (i % 4)));
    bytes[0] = 0;
    return bytes;
}

// Searched from the last entry to the first; descriptors are unique, so the
// first hit is the only one.
const CacheDescriptor *find_descriptor(std::uint8_t byte)
{
    const auto &table = DataCacheInfo::descriptors;
    const auto hit = std::find_if(table.rbegin(), table.rend(),
                                  [byte](const CacheDescriptor &entry) { return entry.descriptor == byte; });
    return hit == table.rend() ? nullptr : &*hit;
}

} // namespace

bool detect_cache_leaf2()
{
    if (read_cpuid(0).eax < 2) return false;
    // Executed once, whatever iteration count AL asks for.
    const std::array<std::uint8_t, 16> bytes = descriptor_bytes(read_cpuid(2, 0));
    // From the last position down, each match overwriting: of two bytes naming
    // the same level, the one at the lower position wins.
    for (unsigned position = 16; position-- > 0;) {
        if (const CacheDescriptor *entry = find_descriptor(bytes[position]))
            set_cache_level_size(entry->level, std::uint32_t{entry->mantissa} << entry->shift);
    }
    return level1_cache_found();
}
