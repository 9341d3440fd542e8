// fast_move's and fast_set's binding: the vector width chosen on emulated
// processors, the first call binding it (and moving or filling right), and
// first calls from several threads agreeing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/move/fast_move_target.h"
#include "copylib/move/move_names.h"
#include "copylib/move/move_routines.h"
#include "copylib/processor/processor_feature_bits.h"
#include "copylib/set/fast_set_target.h"
#include "copylib/set/set_names.h"
#include "copylib/set/set_routines.h"
#include "tests/copylib/detect_emulation.h"
#include "tests/support/guarded_region.h"

namespace {

// The one is unsigned, so bit 31 can be formed as well; n must stay below 32.
constexpr std::uint32_t bit(unsigned n) { return std::uint32_t{1} << n; }

constexpr std::uint32_t avx_leaf1_ecx = bit(leaf1_ecx::sse3) | bit(leaf1_ecx::pclmulqdq) | bit(leaf1_ecx::ssse3) |
                                        bit(leaf1_ecx::fma) | bit(leaf1_ecx::sse4_1) | bit(leaf1_ecx::sse4_2) |
                                        bit(leaf1_ecx::popcnt) | bit(leaf1_ecx::aes) | bit(leaf1_ecx::osxsave) |
                                        bit(leaf1_ecx::avx) | bit(leaf1_ecx::f16c);
// With avx_leaf1_ecx this is the fullest feature set used here. Rows that expect a narrower
// routine clear one bit from one of the two masks, so each shows what the loss of that feature
// does to the choice.
constexpr std::uint32_t avx512_leaf7_ebx = bit(leaf7_ebx::bmi1) | bit(leaf7_ebx::avx2) | bit(leaf7_ebx::bmi2) |
                                           bit(leaf7_ebx::avx512f) | bit(leaf7_ebx::avx512dq) |
                                           bit(leaf7_ebx::avx512bw) | bit(leaf7_ebx::avx512vl);

// The vendor is twelve characters and a terminating zero, hence 13. The 0x80000001 leaf and the
// last value are the same for every row, so rows differ only in vendor, signature and the leaf 1
// and leaf 7 features.
EmulatedProcessor processor(const char (&vendor)[13], std::uint32_t family, std::uint32_t model,
                            std::uint32_t leaf1_features, std::uint32_t leaf7_features)
{
    return EmulatedProcessor{{vendor_leaf(0xD, vendor), leaf1(signature(family, model), leaf1_features),
                              cpuid_answer(7, 0, leaf7_features, 0, 0),
                              cpuid_answer(0x80000001, 0, 0, bit(extended_leaf1_ecx::lzcnt), 0)},
                             0xE7};
}

// The emulated processor steers only the choice; the chosen routine then executes on the real
// host. So level_15 needs just host level 11: it binds the AVX routines, not AVX-512 ones.
struct WidthCase {
    const char *name;
    EmulatedProcessor processor;
    CopyFunction move;
    SetFunction set;
    std::int32_t host_level_needed; // the bound routines run on this host only from this level
};

const WidthCase width_cases[] = {
    {"level_16", processor("GenuineIntel", 6, 0x55, avx_leaf1_ecx, avx512_leaf7_ebx), move_avx512bw, set_avx512bw,
     16},
    {"amd_zen4_level_16", processor("AuthenticAMD", 0x19, 0x11, avx_leaf1_ecx, avx512_leaf7_ebx), move_avx512bw,
     set_avx512bw, 16},
    // AVX-512F without BW has no byte masks: 32-byte moves.
    {"level_15", processor("GenuineIntel", 6, 0x55, avx_leaf1_ecx, avx512_leaf7_ebx & ~bit(leaf7_ebx::avx512bw)),
     move_avx, set_avx, 11},
    {"level_14", processor("GenuineIntel", 6, 0x3C, avx_leaf1_ecx, avx512_leaf7_ebx & ~bit(leaf7_ebx::avx512f)),
     move_avx, set_avx, 11},
    // AVX, but 256-bit moves rated 0.
    {"ivy_bridge_256_bit_rating_0",
     processor("GenuineIntel", 6, 0x3A, avx_leaf1_ecx, avx512_leaf7_ebx & ~bit(leaf7_ebx::avx2)), move_sse2, set_sse2,
     0},
    // No OSXSAVE: no AVX state, whatever leaf 7 says.
    {"no_avx_state", processor("GenuineIntel", 6, 0x1A, avx_leaf1_ecx & ~bit(leaf1_ecx::osxsave), avx512_leaf7_ebx),
     move_sse2, set_sse2, 0},
    {"no_ssse3_despite_avx512",
     processor("GenuineIntel", 6, 0x55, avx_leaf1_ecx & ~bit(leaf1_ecx::ssse3), avx512_leaf7_ebx), move_sse2, set_sse2,
     0},
};

using EntryBinding = EmulatedProcessorTest<WidthCase>;

// This asks for the choice without calling the chosen routine, so it needs no host level check.
// Comparing names makes a failure print the routines instead of bare addresses.
TEST_P(EntryBinding, ChoosesTheWidthForTheProcessor)
{
    EXPECT_STREQ(move_routine_name(select_move_routine()), move_routine_name(GetParam().move));
    EXPECT_STREQ(set_routine_name(select_set_routine()), set_routine_name(GetParam().set));
}

TEST_P(EntryBinding, FirstCallsBindMoveAndFillAndKeepTheThreshold)
{
    if (host_level < GetParam().host_level_needed) {
        GTEST_SKIP() << move_routine_name(GetParam().move) << " cannot run on this processor";
    }
    // Both targets must still be the dispatchers, or the calls below would not be first calls and
    // would prove nothing about binding.
    ASSERT_EQ(get_fast_move_target(), fast_move_dispatch);
    ASSERT_EQ(get_fast_set_target(), fast_set_dispatch);
    std::vector<unsigned char> bytes(6000);
    fill_pattern(bytes, 9);
    std::vector<unsigned char> expected = bytes;
    // Source 0 to 4999 and destination 7 to 5006 overlap with the destination higher, so a plain
    // forward copy would overwrite bytes it has yet to read. The bytes past 5006 show whether the
    // move wrote too far.
    std::memmove(expected.data() + 7, expected.data(), 5000);
    EXPECT_EQ(fast_move(bytes.data() + 7, bytes.data(), 5000), bytes.data() + 7);
    EXPECT_EQ(bytes, expected);
    // The fill covers bytes 3 to 4002 of the moved data. Comparing whole buffers also checks the
    // bytes on both sides of it.
    std::memset(expected.data() + 3, 0xC3, 4000);
    EXPECT_EQ(fast_set(bytes.data() + 3, 0xC3, 4000), bytes.data() + 3);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(get_fast_move_target(), GetParam().move);
    EXPECT_EQ(get_fast_set_target(), GetParam().set);
    EXPECT_EQ(get_nontemporal_threshold(), threshold);

    // Bound: later calls ask the processor nothing.
    clear_emulated_requests();
    fast_move(bytes.data(), bytes.data() + 1, 100);
    fast_set(bytes.data(), 1, 100);
    // The request list was emptied after the first calls, so a leaf recorded here means that a
    // bound call went through selection again.
    EXPECT_TRUE(requested_leaves().empty());
}

INSTANTIATE_TEST_SUITE_P(Processors, EntryBinding, testing::ValuesIn(width_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// These tests select for whatever processor the fixture's reset leaves in force, with no row of
// their own. Resetting before makes their calls first calls; resetting after keeps their bindings
// out of later tests.
class EntryState : public testing::Test {
protected:
    void SetUp() override { reset_copylib_state(); }
    void TearDown() override { reset_copylib_state(); }
};

TEST_F(EntryState, FirstCallsWithCountZeroBindAndTouchNothing)
{
    GuardedRegion region(4096);
    // The end of the region is where its guard page starts, so reading or writing even one byte
    // there faults. The dispatcher must still bind when there is nothing to move.
    EXPECT_EQ(fast_move(region.end(), region.end(), 0), region.end());
    EXPECT_EQ(fast_set(region.end(), 0, 0), region.end());
    EXPECT_EQ(get_fast_move_target(), select_move_routine());
    EXPECT_EQ(get_fast_set_target(), select_set_routine());
    // The equality checks above would also hold if selection returned the dispatcher itself; these
    // two rule that out.
    EXPECT_NE(get_fast_move_target(), fast_move_dispatch);
    EXPECT_NE(get_fast_set_target(), fast_set_dispatch);
}

TEST_F(EntryState, ThreadsMakingFirstCallsTogetherAllMoveFillAndAgree)
{
    constexpr int thread_count = 8;
    constexpr std::size_t block = 100000;
    // All four vectors get their full size before a thread starts, and each thread touches only
    // its own elements, so no lock is needed.
    std::vector<std::vector<unsigned char>> buffers(thread_count, std::vector<unsigned char>(block + 64));
    std::vector<std::vector<unsigned char>> expected(thread_count);
    std::vector<CopyFunction> moves(thread_count);
    std::vector<SetFunction> sets(thread_count);
    // The count must equal the number of threads: with fewer arrivals every thread would wait
    // forever.
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        fill_pattern(buffers[t], static_cast<std::uint32_t>(t + 200));
        expected[t] = buffers[t];
        // The source runs to byte 100032, 33 bytes into the 64-byte tail that the fill then
        // overwrites. The move must therefore come first, here and in the thread.
        std::memmove(expected[t].data(), expected[t].data() + 33, block);
        std::memset(expected[t].data() + block, t, 64);
        // t is captured by value because the loop changes it while threads are running.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            fast_move(buffers[t].data(), buffers[t].data() + 33, block);
            fast_set(buffers[t].data() + block, t, 64);
            moves[t] = get_fast_move_target();
            sets[t] = get_fast_set_target();
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(buffers[t], expected[t]) << "thread " << t;
        EXPECT_EQ(moves[t], select_move_routine());
        EXPECT_EQ(sets[t], select_set_routine());
    }
}

} // namespace
