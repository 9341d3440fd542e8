#include "copylib/set/string_store_window.h"

// Constant-initialised: valid before any code of the program runs.
constinit std::atomic<std::uint64_t> string_store_start{no_string_store};

std::uint64_t string_store_start_for(ProcessorVendor vendor, std::uint32_t family)
{
    // AMD family 26 (Zen 5): the vector loop leads while the block fits the
    // 1 MiB level-2 cache; beyond it REP STOSB fills 1.15 to 1.2 times as
    // fast (docs/copylib.md). Other processors are unmeasured: none.
    if (vendor == PROCESSOR_VENDOR_AMD && family == 0x1A) return std::uint64_t{1} << 20;
    return no_string_store;
}

void set_string_store_start_for_processor()
{
    ProcessorVendor vendor = PROCESSOR_VENDOR_OTHER;
    std::uint32_t family = 0;
    std::uint32_t model = 0;
    processor_identity(&vendor, &family, &model);
    string_store_start.store(string_store_start_for(vendor, family), std::memory_order_relaxed);
}
