// The variant for processors with SSSE3 whose unaligned loads are slow: the
// handler scheme of copy_sse2, merging with PALIGNR below the threshold.
#include <cstdint>

#include "copylib/variants/misalignment/offset_handlers.h"
#include "copylib/variants/short_copy.h"
#include "copylib/variants/variants.h"

extern "C" __attribute__((target("ssse3"))) void *copy_ssse3(void *destination, const void *source,
                                                             std::uint64_t count)
{
    if (count < 64) {
        return copy_short(destination, source, count);
    }
    return copy_through_offset_handlers(ssse3_offset_handlers, destination, source, count);
}
