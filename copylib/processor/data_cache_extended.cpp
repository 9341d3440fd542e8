// detect_cache_extended: sizes from the extended leaves 0x80000005 (level 1)
// and 0x80000006 (levels 2 and 3).
#include "copylib/processor/data_cache_info.h"
#include "copylib/processor/processor_registers.h"

bool detect_cache_extended()
{
    if (read_cpuid(0x80000000).eax < 0x80000006) return false;
    const std::uint32_t level1_kib = read_cpuid(0x80000005).ecx >> 24;
    set_cache_level_size(1, std::uint64_t{level1_kib} * 1024);
    const CpuidRegisters r = read_cpuid(0x80000006);
    set_cache_level_size(2, std::uint64_t{r.ecx >> 16} * 1024);
    // In units of 512 KiB; up to 8 GiB, so formed in 64 bits.
    set_cache_level_size(3, std::uint64_t{r.edx >> 18} * 524288);
    return level1_cache_found();
}
