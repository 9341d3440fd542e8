// data_cache_size: the data-cache sizes, detected together on the first call
// that asks for a level from 0 to 4 and answered from the record afterwards.
#include "copylib/copylib.h"
#include "copylib/processor/data_cache_info.h"

constinit DataCacheInfo data_cache_info{};

namespace {

// The vendor orders the methods; the first that succeeds ends detection. When
// none succeeds, whatever they wrote is the result.
void detect_data_caches()
{
    ProcessorVendor vendor = PROCESSOR_VENDOR_OTHER;
    processor_identity(&vendor, nullptr, nullptr);
    switch (vendor) {
    case PROCESSOR_VENDOR_INTEL:
        if (!detect_cache_leaf4()) detect_cache_leaf2();
        break;
    case PROCESSOR_VENDOR_AMD:
    case PROCESSOR_VENDOR_VIA:
        detect_cache_extended();
        break;
    default:
        if (!detect_cache_leaf4() && !detect_cache_extended()) detect_cache_leaf2();
        break;
    }
}

// Level 3, else 2, else 1. Level 4 is never the outermost answer.
std::uint64_t outermost_cache_size()
{
    if (const std::uint64_t size = cache_level_size(3)) return size;
    if (const std::uint64_t size = cache_level_size(2)) return size;
    return cache_level_size(1);
}

} // namespace

uint64_t data_cache_size(uint32_t level)
{
    if (data_cache_info.done.load(std::memory_order_acquire) != cache_detection_done) detect_data_caches();
    // No such level: answered without marking detection done, so the next
    // call detects again (with the same results).
    if (level > 4) return 0;
    const std::uint64_t size = level == 0 ? outermost_cache_size() : cache_level_size(level);
    // Release: a thread that sees done also sees the sizes stored before it.
    data_cache_info.done.store(cache_detection_done, std::memory_order_release);
    return size;
}
