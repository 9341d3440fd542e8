// fast_copy and its dispatcher: the selection chain on emulated processors,
// the binding on the first call, and first calls from several threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/processor/processor_feature_bits.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"
#include "tests/copylib/detect_emulation.h"
#include "tests/copylib/scoped_threshold.h"
#include "tests/support/copy_arena.h"
#include "tests/support/guarded_region.h"

namespace {

constexpr std::uint32_t bit(unsigned n) { return std::uint32_t{1} << n; }

// Feature registers of a processor that passes every test of the level chain.
constexpr std::uint32_t all_leaf1_ecx =
    bit(leaf1_ecx::sse3) | bit(leaf1_ecx::pclmulqdq) | bit(leaf1_ecx::ssse3) | bit(leaf1_ecx::fma) |
    bit(leaf1_ecx::sse4_1) | bit(leaf1_ecx::sse4_2) | bit(leaf1_ecx::popcnt) | bit(leaf1_ecx::aes) |
    bit(leaf1_ecx::osxsave) | bit(leaf1_ecx::avx) | bit(leaf1_ecx::f16c);
constexpr std::uint32_t all_leaf7_ebx = bit(leaf7_ebx::bmi1) | bit(leaf7_ebx::avx2) | bit(leaf7_ebx::bmi2) |
                                        bit(leaf7_ebx::avx512f) | bit(leaf7_ebx::avx512dq) |
                                        bit(leaf7_ebx::avx512bw) | bit(leaf7_ebx::avx512vl);
constexpr std::uint64_t all_xcr0 = 0xE7;

struct Features {
    std::uint32_t leaf1_ecx = all_leaf1_ecx;
    std::uint32_t leaf7_ebx = all_leaf7_ebx;
};

constexpr Features without_leaf1(unsigned feature) { return {all_leaf1_ecx & ~bit(feature), all_leaf7_ebx}; }
constexpr Features without_leaf7(unsigned feature) { return {all_leaf1_ecx, all_leaf7_ebx & ~bit(feature)}; }
// SSE3 to SSE4.2 and POPCNT, no OSXSAVE: level 10.
constexpr Features level10{bit(leaf1_ecx::sse3) | bit(leaf1_ecx::ssse3) | bit(leaf1_ecx::sse4_1) |
                               bit(leaf1_ecx::sse4_2) | bit(leaf1_ecx::popcnt),
                           0};

EmulatedProcessor processor(const char (&vendor)[13], std::uint32_t family, std::uint32_t model, Features features)
{
    return EmulatedProcessor{
        {vendor_leaf(0xD, vendor), leaf1(signature(family, model), features.leaf1_ecx),
         cpuid_answer(7, 0, features.leaf7_ebx, 0, 0), cpuid_answer(0x80000001, 0, 0, bit(extended_leaf1_ecx::lzcnt), 0)},
        all_xcr0};
}

struct SelectionCase {
    const char *name;
    EmulatedProcessor processor;
    CopyFunction variant;
    std::int32_t host_level_needed; // the bound variant runs on this host only from this level
    std::vector<std::uint32_t> leaves; // CPUID leaves the selection asks for, in order
};

constexpr std::uint32_t extended1 = 0x80000001;

const SelectionCase selection_cases[] = {
    // A processor without SSSE3 gets the baseline variant whatever else it has;
    // neither rating nor level is asked for.
    {"no_ssse3_despite_avx512", processor("GenuineIntel", 6, 0x55, without_leaf1(leaf1_ecx::ssse3)), copy_sse2, 0, {1}},
    // AVX-512, but unaligned loads rated 0: the chain stops at the rating.
    {"avx512_with_unaligned_rating_0", processor("GenuineIntel", 6, 0x19, {}), copy_ssse3, 6, {1, 0, 1}},
    {"amd_family_16_unaligned_rating_0", processor("AuthenticAMD", 0x16, 0x30, {}), copy_ssse3, 6, {1, 0, 1}},
    // Below the AVX level the 256-bit rating is 0 without reading the identity.
    {"no_avx_state", processor("GenuineIntel", 6, 0x1A, level10), copy_sse2_unaligned, 0, {1, 0, 1, 1}},
    {"ivy_bridge_256_bit_rating_0", processor("GenuineIntel", 6, 0x3A, without_leaf7(leaf7_ebx::avx2)),
     copy_sse2_unaligned, 0, {1, 0, 1, 1, 7, 0, 1}},
    // Ratings of 1 pass as ratings of 2 do.
    {"via_ratings_1_level_14", processor("CentaurHauls", 0x10, 0x1, without_leaf7(leaf7_ebx::avx512f)), copy_avx, 11,
     {1, 0, 1, 1, 7, extended1, 0, 1}},
    {"level_14", processor("GenuineIntel", 6, 0x3C, without_leaf7(leaf7_ebx::avx512f)), copy_avx, 11,
     {1, 0, 1, 1, 7, extended1, 0, 1}},
    {"level_15", processor("GenuineIntel", 6, 0x55, without_leaf7(leaf7_ebx::avx512bw)), copy_avx512f, 15,
     {1, 0, 1, 1, 7, extended1, 0, 1}},
    {"level_16", processor("GenuineIntel", 6, 0x55, {}), copy_avx512bw, 16, {1, 0, 1, 1, 7, extended1, 0, 1}},
    {"amd_zen4_level_16", processor("AuthenticAMD", 0x19, 0x11, {}), copy_avx512bw, 16,
     {1, 0, 1, 1, 7, extended1, 0, 1}},
};

using DispatcherSelection = EmulatedProcessorTest<SelectionCase>;

TEST_P(DispatcherSelection, StopsAtTheFirstFailedTest)
{
    EXPECT_STREQ(copy_routine_name(select_copy_variant()), copy_routine_name(GetParam().variant));
    EXPECT_EQ(requested_leaves(), GetParam().leaves);
}

TEST_P(DispatcherSelection, FirstCallBindsCopiesAndKeepsTheThreshold)
{
    if (host_level < GetParam().host_level_needed) {
        GTEST_SKIP() << copy_routine_name(GetParam().variant) << " cannot run on this processor";
    }
    ASSERT_EQ(get_fast_copy_target(), fast_copy_dispatch);
    CopyArena arena(3 * 4096);
    EXPECT_TRUE(arena.copy_and_check(fast_copy, 5, 11, 5000)); // above the threshold set
    EXPECT_STREQ(copy_routine_name(get_fast_copy_target()), copy_routine_name(GetParam().variant));
    EXPECT_EQ(get_nontemporal_threshold(), threshold);

    // Bound: later calls ask the processor nothing and keep the binding.
    clear_emulated_requests();
    EXPECT_TRUE(arena.copy_and_check(fast_copy, 64, 64, 100));
    EXPECT_TRUE(requested_leaves().empty());
    EXPECT_EQ(get_fast_copy_target(), GetParam().variant);
}

INSTANTIATE_TEST_SUITE_P(Processors, DispatcherSelection, testing::ValuesIn(selection_cases),
                         [](const auto &info) { return std::string(info.param.name); });

class DispatcherState : public testing::Test {
protected:
    void SetUp() override { reset_copylib_state(); }
    void TearDown() override { reset_copylib_state(); }
};

TEST_F(DispatcherState, FirstCallWithCountZeroBindsAndTouchesNothing)
{
    ASSERT_EQ(get_fast_copy_target(), fast_copy_dispatch);
    GuardedRegion region(4096);
    // Both addresses at the very end of readable memory: any access faults.
    EXPECT_EQ(fast_copy(region.end(), region.end(), 0), region.end());
    EXPECT_NE(get_fast_copy_target(), fast_copy_dispatch);
    EXPECT_EQ(get_fast_copy_target(), select_copy_variant());
    // Never set by a caller, yet initialised by the first call.
    EXPECT_NE(nontemporal_threshold.load(), 0u);
}

TEST_F(DispatcherState, ThresholdSetBeforeTheFirstCallSurvivesIt)
{
    set_nontemporal_threshold(8192);
    CopyArena arena(4 * 4096);
    EXPECT_TRUE(arena.copy_and_check(fast_copy, 0, 0, 8192 + 64));
    EXPECT_EQ(get_nontemporal_threshold(), 8192u);
}

TEST_F(DispatcherState, DispatcherReachedAgainRepeatsTheSelection)
{
    // The address a caller may have taken before the first call.
    const CopyFunction early = get_fast_copy_target();
    CopyArena arena(4096);
    EXPECT_TRUE(arena.copy_and_check(fast_copy, 1, 2, 300));
    const CopyFunction bound = get_fast_copy_target();
    nontemporal_threshold.store(0);
    EXPECT_TRUE(arena.copy_and_check(early, 3, 4, 300));
    EXPECT_EQ(get_fast_copy_target(), bound);
    EXPECT_NE(nontemporal_threshold.load(), 0u) << "the repeated selection initialises the threshold again";
}

TEST_F(DispatcherState, ThreadsMakingFirstCallsTogetherAllCopyAndAgree)
{
    constexpr int thread_count = 8;
    constexpr std::size_t block = 100000;
    std::vector<std::vector<unsigned char>> sources(thread_count, std::vector<unsigned char>(block));
    std::vector<std::vector<unsigned char>> destinations(thread_count, std::vector<unsigned char>(block));
    std::vector<CopyFunction> seen(thread_count);
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        fill_pattern(sources[t], static_cast<std::uint32_t>(t + 100));
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            fast_copy(destinations[t].data(), sources[t].data(), block);
            seen[t] = get_fast_copy_target();
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    const CopyFunction bound = get_fast_copy_target();
    EXPECT_NE(bound, fast_copy_dispatch);
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(destinations[t], sources[t]) << "thread " << t;
        EXPECT_EQ(seen[t], bound) << "thread " << t;
    }
}

// The suite that also runs on emulated processor models (qemu): the binding
// the machine's own CPUID leads to, and copies of every shape through it.
TEST(FastCopyOnThisProcessor, BindsTheExpectedVariant)
{
    reset_copylib_state();
    ASSERT_EQ(get_fast_copy_target(), fast_copy_dispatch);
    unsigned char byte = 0;
    EXPECT_EQ(fast_copy(&byte, &byte, 0), &byte);
    // Under a tuning plan (the emulated models run this with one too) the
    // variant is the one copy_tuned's entry wraps.
    const CopyFunction target = get_fast_copy_target();
    const CopyFunction under = copy_tuned_variant_under(target);
    const char *bound = copy_routine_name(under != nullptr ? under : target);
    if (const char *expected = std::getenv("EXPECTED_VARIANT")) {
        EXPECT_STREQ(bound, expected);
    } else {
        EXPECT_STRNE(bound, "fast_copy_dispatch");
    }
    std::printf("fast_copy is bound to %s\n", bound);
}

TEST(FastCopyOnThisProcessor, CopiesEveryAlignmentAndSize)
{
    CopyArena arena(1 << 21);
    for (const std::uint64_t threshold : {std::uint64_t{0}, std::uint64_t{256}}) {
        const ScopedThreshold in_force(threshold); // 0: the default
        for (std::size_t destination = 0; destination < 16; ++destination) {
            for (std::size_t source = 0; source < 64; ++source) {
                for (std::size_t count = 0; count <= 300; count += (source < 16 ? 1 : 37)) {
                    ASSERT_TRUE(arena.copy_and_check(fast_copy, 4096 + destination, 4096 + source, count));
                }
            }
        }
        for (const std::size_t count : {1000, 4095, 4096, 4097, 65549, 1 << 20}) {
            for (const std::size_t offset : {0, 1, 15, 17, 33}) {
                ASSERT_TRUE(arena.copy_and_check(fast_copy, 64 + offset, 128, count));
            }
        }
    }
}

} // namespace
