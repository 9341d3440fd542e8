// fast_compare's and fast_differ's binding: the vector width chosen on
// emulated processors, the first call binding it (and answering right), and
// a first call with a count of 0 reading nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "copylib/compare/compare_names.h"
#include "copylib/compare/compare_routines.h"
#include "copylib/compare/fast_compare_target.h"
#include "copylib/copylib.h"
#include "copylib/processor/processor_feature_bits.h"
#include "tests/copylib/detect_emulation.h"
#include "tests/support/guarded_region.h"

namespace {

// Checks which compare and differ routines are selected and bound, using processors described by
// made-up CPUID answers. The flag masks feed processor(), whose results fill width_cases; the
// EmulatedProcessorTest fixture resets the library and installs one row's processor before each
// test. One test looks at the selection alone, the next makes the first calls and follows the
// targets from the dispatch functions to the bound routines. The last test uses no emulation and
// therefore resets the shared library state itself, before and after.
constexpr std::uint32_t bit(unsigned n) { return std::uint32_t{1} << n; }

constexpr std::uint32_t avx_leaf1_ecx = bit(leaf1_ecx::sse3) | bit(leaf1_ecx::pclmulqdq) | bit(leaf1_ecx::ssse3) |
                                        bit(leaf1_ecx::fma) | bit(leaf1_ecx::sse4_1) | bit(leaf1_ecx::sse4_2) |
                                        bit(leaf1_ecx::popcnt) | bit(leaf1_ecx::aes) | bit(leaf1_ecx::osxsave) |
                                        bit(leaf1_ecx::avx) | bit(leaf1_ecx::f16c);
constexpr std::uint32_t avx512_leaf7_ebx = bit(leaf7_ebx::bmi1) | bit(leaf7_ebx::avx2) | bit(leaf7_ebx::bmi2) |
                                           bit(leaf7_ebx::avx512f) | bit(leaf7_ebx::avx512dq) |
                                           bit(leaf7_ebx::avx512bw) | bit(leaf7_ebx::avx512vl);

EmulatedProcessor processor(const char (&vendor)[13], std::uint32_t family, std::uint32_t model,
                            std::uint32_t leaf1_features, std::uint32_t leaf7_features)
{
    // The rows vary in vendor, signature and the two flag words; the other answers are the same
    // for each. The array reference in the signature admits just 12-character vendor strings plus
    // their terminator.
    return EmulatedProcessor{{vendor_leaf(0xD, vendor), leaf1(signature(family, model), leaf1_features),
                              cpuid_answer(7, 0, leaf7_features, 0, 0),
                              cpuid_answer(0x80000001, 0, 0, bit(extended_leaf1_ecx::lzcnt), 0)},
                             0xE7};
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct WidthCase {
    const char *name;
    EmulatedProcessor processor;
    CompareFunction compare;
    CompareFunction differ;
    std::int32_t host_level_needed; // the bound routines run on this host only from this level
};

const WidthCase width_cases[] = {
    {"amd_zen5_level_16", processor("AuthenticAMD", 0x1A, 0x02, avx_leaf1_ecx, avx512_leaf7_ebx), compare_avx512bw,
     differ_avx512bw, 16},
    // AVX-512F without BW has no byte masks: 32-byte compares.
    {"level_15", processor("GenuineIntel", 6, 0x55, avx_leaf1_ecx, avx512_leaf7_ebx & ~bit(leaf7_ebx::avx512bw)),
     compare_avx, differ_avx, 11},
    // AVX without AVX2: the 32-byte routines need AVX alone.
    {"avx_without_avx2", processor("GenuineIntel", 6, 0x3C, avx_leaf1_ecx, 0), compare_avx, differ_avx, 11},
    // No OSXSAVE: no AVX state, whatever leaf 7 says.
    {"no_avx_state", processor("GenuineIntel", 6, 0x1A, avx_leaf1_ecx & ~bit(leaf1_ecx::osxsave), avx512_leaf7_ebx),
     compare_sse2, differ_sse2, 0},
};

using CompareBinding = EmulatedProcessorTest<WidthCase>;

TEST_P(CompareBinding, ChoosesTheWidthForTheProcessor)
{
    // Comparing names instead of pointers makes a failure readable. The chosen routine is not
    // called here, so this test needs no skip on older hosts.
    EXPECT_STREQ(compare_routine_name(select_compare_routine()), compare_routine_name(GetParam().compare));
    EXPECT_STREQ(compare_routine_name(select_differ_routine()), compare_routine_name(GetParam().differ));
}

TEST_P(CompareBinding, FirstCallsBindAndAnswer)
{
    // Emulation changes what the selection sees, not what the host can execute: calling
    // compare_avx512bw on a host without AVX-512 would raise an illegal instruction. The host's
    // level was read before emulation began.
    if (host_level < GetParam().host_level_needed) {
        GTEST_SKIP() << compare_routine_name(GetParam().compare) << " cannot run on this processor";
    }
    // Both targets must still be the dispatch functions, or the calls below would not be first
    // calls and would prove nothing about binding.
    ASSERT_EQ(get_fast_compare_target(), fast_compare_dispatch);
    ASSERT_EQ(get_fast_differ_target(), fast_differ_dispatch);
    std::vector<unsigned char> a(3000, 7), b(3000, 7);
    // The blocks differ at byte 2500 alone, 7 against 9, so the order is negative over 3000 bytes.
    b[2500] = 9;
    EXPECT_LT(fast_compare(a.data(), b.data(), a.size()), 0);
    EXPECT_NE(fast_differ(a.data(), b.data(), a.size()), 0);
    EXPECT_EQ(get_fast_compare_target(), GetParam().compare);
    EXPECT_EQ(get_fast_differ_target(), GetParam().differ);

    // Bound: later calls ask the processor nothing.
    clear_emulated_requests();
    // A count of 2500 covers bytes 0 to 2499 and stops just before the difference, so both answers
    // are 0.
    EXPECT_EQ(fast_compare(a.data(), b.data(), 2500), 0);
    EXPECT_EQ(fast_differ(a.data(), b.data(), 2500), 0);
    EXPECT_TRUE(requested_leaves().empty());
}

INSTANTIATE_TEST_SUITE_P(Processors, CompareBinding, testing::ValuesIn(width_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CompareEntryState, FirstCallsWithCountZeroBindAndReadNothing)
{
    reset_copylib_state();
    GuardedRegion region(4096);
    // Both addresses lie just outside the region, in its guard pages, so reading even one byte
    // would fault.
    EXPECT_EQ(fast_compare(region.end(), region.begin() - 1, 0), 0);
    EXPECT_EQ(fast_differ(region.end(), region.begin() - 1, 0), 0);
    // With a count of 0 the call must still bind, here to what the selection gives for the host
    // itself.
    EXPECT_EQ(get_fast_compare_target(), select_compare_routine());
    EXPECT_EQ(get_fast_differ_target(), select_differ_routine());
    EXPECT_STREQ(compare_routine_name(fast_compare_dispatch), "fast_compare_dispatch");
    reset_copylib_state();
}

} // namespace
