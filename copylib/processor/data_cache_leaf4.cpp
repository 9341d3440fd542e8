// detect_cache_leaf4: sizes from CPUID leaf 4, one subleaf per cache.
#include "copylib/processor/data_cache_info.h"
#include "copylib/processor/processor_registers.h"

namespace {

constexpr std::uint32_t leaf4_subleaf_limit = 256;

enum : std::uint32_t { cache_type_none = 0, cache_type_instruction = 2 };

// ways × partitions × sets wraps in 32 bits (uint32_t arithmetic is modular);
// only the line size is multiplied in 64 bits.
constexpr std::uint64_t leaf4_cache_size(const CpuidRegisters &r)
{
    const std::uint32_t ways = (r.ebx >> 22) + 1;
    const std::uint32_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
    const std::uint32_t line_size = (r.ebx & 0xFFF) + 1;
    const std::uint32_t sets = r.ecx + 1;
    const std::uint32_t lines = sets * ways * partitions;
    return std::uint64_t{lines} * line_size;
}

constexpr unsigned leaf4_cache_level(const CpuidRegisters &r)
{
    const unsigned level = (r.eax >> 5) & 7;
    return level > 4 ? 4 : level;
}

} // namespace

bool detect_cache_leaf4()
{
    if (read_cpuid(0).eax < 4) return false;
    for (std::uint32_t subleaf = 0; subleaf < leaf4_subleaf_limit; ++subleaf) {
        const CpuidRegisters r = read_cpuid(4, subleaf);
        const std::uint32_t type = r.eax & 0x1F;
        if (type == cache_type_none) break;
        if (type == cache_type_instruction) continue;
        const unsigned level = leaf4_cache_level(r);
        // Levels count from 1; a cache that claims level 0 has no slot.
        if (level == 0) continue;
        set_cache_level_size(level, leaf4_cache_size(r));
    }
    return level1_cache_found();
}
