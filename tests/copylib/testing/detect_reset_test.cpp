// The test-only reset returns every fact to its start sentinel, so the next
// call computes it again from whatever processor is installed.
#include "copylib/copylib.h"
#include "copylib/processor/data_cache_info.h"
#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/processor/processor_level_cache.h"
#include "tests/copylib/detect_emulation.h"

namespace {

// Facts about the processor are computed once and kept, so switching processors is only visible
// after they are cleared. One test fills them from an emulated processor, resets, inspects the
// stored values and then computes different ones from a second processor. The other goes back from
// emulation to the real CPUID, using the request log to tell the two apart.
TEST_F(ProcessorFactsTest, ResetRestoresStartSentinels)
{
    emulate_processor({{vendor_leaf(0xD, "AuthenticAMD"), leaf1(0, 1), cpuid_answer(0x80000000, 0x80000006, 0, 0, 0),
                        cpuid_answer(0x80000005, 0, 0, 32u << 24, 0), cpuid_answer(0x80000006, 0, 0, 512u << 16, 8u << 18)},
                       0});
    ASSERT_EQ(instruction_set_level(), 5);
    // The level-3 field counts 512 KiB units: 8 make 4 MiB, and half is 2097152.
    ASSERT_EQ(get_nontemporal_threshold(), 2097152u);

    reset_copylib_state();
    EXPECT_EQ(instruction_set_level_cache.load(), -1);
    EXPECT_EQ(data_cache_info.done.load(), 0u);
    for (unsigned level = 1; level <= 4; ++level) EXPECT_EQ(cache_level_size(level), 0u) << level;
    EXPECT_EQ(nontemporal_threshold.load(), 0u);

    // This processor lists no caches, so a stale 2 MiB would show against the 4 MiB fallback.
    emulate_processor({{vendor_leaf(0xD, "AuthenticAMD"), leaf1(0, 0)}, 0});
    EXPECT_EQ(instruction_set_level(), 4);
    EXPECT_EQ(get_nontemporal_threshold(), 4194304u);
}

TEST_F(ProcessorFactsTest, StopEmulatingReinstallsTheMachinesInstructions)
{
    emulate_processor({{vendor_leaf(0xD, "Emulated!!!!")}, 0});
    const ProcessorVendor none = 99;
    ProcessorVendor emulated = none;
    processor_identity(&emulated, nullptr, nullptr);
    EXPECT_EQ(emulated, PROCESSOR_VENDOR_OTHER);
    EXPECT_EQ(emulated_cpuid_count(0), 1u);

    stop_emulating_processor();
    // Drops the leaf 0 request logged above, so that the empty log below speaks only for the call
    // after emulation ended.
    clear_emulated_requests();
    std::uint32_t family = 0;
    processor_identity(nullptr, &family, nullptr);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
    EXPECT_NE(family, 0u);  // every x86-64 processor reports family 6 or more
}

} // namespace
