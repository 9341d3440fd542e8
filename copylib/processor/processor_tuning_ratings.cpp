// The tuning ratings: whether unaligned 16-byte loads, and 256-bit moves, may
// be preferred on this processor. 0 says no; 1 and 2 both say yes. Neither is
// cached: each call reads the processor identity again.
#include <cstdint>

#include "copylib/copylib.h"

namespace {

struct ProcessorIdentity {
    ProcessorVendor vendor;
    std::uint32_t family;
    std::uint32_t model;
};

ProcessorIdentity read_identity()
{
    ProcessorIdentity identity{};
    processor_identity(&identity.vendor, &identity.family, &identity.model);
    return identity;
}

} // namespace

int32_t unaligned_load_rating(void)
{
    const ProcessorIdentity p = read_identity();
    switch (p.vendor) {
    case PROCESSOR_VENDOR_INTEL:
        if (p.family < 6) return 0;
        if (p.family == 0xF) return 0;
        if (p.model < 0x1A) return 0;
        if (p.model == 0x1C) return 0;
        return 2;
    case PROCESSOR_VENDOR_AMD:
        if (p.family < 0x10) return 0;
        if (p.family == 0x16) return 0;
        return 2;
    case PROCESSOR_VENDOR_VIA:
        if (p.family <= 0xF) return 0;
        return 1;
    default:
        return 1;
    }
}

int32_t store256_rating(void)
{
    // Below level 11 AVX is not usable; the identity is not even read.
    if (instruction_set_level() < 11) return 0;
    const ProcessorIdentity p = read_identity();
    switch (p.vendor) {
    case PROCESSOR_VENDOR_INTEL:
        if (p.family != 6) return 2;
        if (p.model <= 0x3A) return 0;
        return 2;
    case PROCESSOR_VENDOR_AMD:
        if (p.family > 0x15) return 2;
        if (p.model < 0x30) return 0;
        return 1;
    default:
        // VIA / Centaur and every other vendor.
        return 1;
    }
}
