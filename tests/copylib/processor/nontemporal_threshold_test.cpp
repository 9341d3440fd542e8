// The non-temporal threshold: its default from the outermost cache, the 4 MiB
// fallback, and the getter's and setter's rules.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/processor/nontemporal_threshold.h"
#include "tests/copylib/detect_emulation.h"

namespace {

// Intel processors whose leaf 4 lists the given caches (level, bytes as
// 1 way x 1 partition x 64-byte lines x sets, or an exact byte count via the
// line size).
CpuidAnswer leaf4_cache_of(std::uint32_t subleaf, std::uint32_t level, std::uint32_t ways, std::uint32_t line_size,
                           std::uint32_t sets)
{
    // Leaf 4 stores each quantity minus one: ways in EBX from bit 22, line size in EBX from bit 0,
    // sets in ECX. The partition field between them stays 0, meaning one. EAX holds type 1, a data
    // cache, and the level from bit 5. So 12 ways x 64 bytes x 16384 sets is 12582912 bytes.
    // Arguments must be at least 1, with at most 1024 ways and 4096 bytes a line, or they spill
    // out of their fields.
    return cpuid_answer(4, 1 | (level << 5), ((ways - 1) << 22) | (line_size - 1), sets - 1, 0, subleaf);
}

EmulatedProcessor intel_with_caches(std::vector<CpuidAnswer> leaf4)
{
    // The vendor string selects the leaf-4 path, and 0xD as the highest leaf makes leaf 4
    // available. Callers number the subleaves from 0 without gaps, in the order a processor lists
    // its caches.
    EmulatedProcessor p{{vendor_leaf(0xD, "GenuineIntel")}, 0};
    p.cpuid.insert(p.cpuid.end(), leaf4.begin(), leaf4.end());
    return p;
}

struct DefaultCase {
    const char *name;
    std::vector<CpuidAnswer> leaf4;
    std::uint64_t threshold;
};

// Each threshold is ways x line size x sets of the outermost cache, halved. For the odd size 4095
// x 3 = 12285 gives 6142. The largest case is 1024 x 4096 x 4096 = 2^34 bytes, a product that
// would wrap to 0 in 32 bits and wrongly end in the fallback.
const DefaultCase default_cases[] = {
    {"HalfOfLevel3",
     {leaf4_cache_of(0, 1, 8, 64, 64), leaf4_cache_of(1, 2, 4, 64, 1024), leaf4_cache_of(2, 3, 12, 64, 16384)},
     6291456},
    {"HalfOfLevel2WithoutLevel3", {leaf4_cache_of(0, 1, 8, 64, 64), leaf4_cache_of(1, 2, 16, 64, 1024)}, 524288},
    {"HalfOfLevel1Alone", {leaf4_cache_of(0, 1, 8, 64, 64)}, 16384},
    {"NoCacheFallsBackTo4MiB", {}, 4194304},
    {"Level4AloneFallsBackTo4MiB", {leaf4_cache_of(0, 4, 16, 64, 65536)}, 4194304},
    // An outermost size of 1 halves to 0, which also takes the fallback.
    {"SizeOneFallsBackTo4MiB", {leaf4_cache_of(0, 1, 1, 1, 1)}, 4194304},
    {"SizeThreeHalvesToOne", {leaf4_cache_of(0, 1, 1, 3, 1)}, 1},
    {"OddSizeRoundsDown", {leaf4_cache_of(0, 1, 1, 1, 1), leaf4_cache_of(1, 3, 1, 4095, 3)}, 6142},
    {"SizeAbove32Bits", {leaf4_cache_of(0, 1, 8, 64, 64), leaf4_cache_of(1, 3, 1024, 4096, 4096)}, 8589934592ull},
};

class DefaultThresholdTest : public ProcessorFactsTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultThresholdTest, FirstGetStoresHalfTheOutermostCache)
{
    emulate_processor(intel_with_caches(GetParam().leaf4));
    // 0 in the stored variable means that no threshold has been chosen yet. It is what makes the
    // next get compute the default.
    EXPECT_EQ(nontemporal_threshold.load(), 0u);
    EXPECT_EQ(get_nontemporal_threshold(), GetParam().threshold);
    EXPECT_EQ(nontemporal_threshold.load(), GetParam().threshold);
}

TEST_P(DefaultThresholdTest, SetZeroRestoresTheDefault)
{
    emulate_processor(intel_with_caches(GetParam().leaf4));
    EXPECT_EQ(set_nontemporal_threshold(0), GetParam().threshold);
    EXPECT_EQ(nontemporal_threshold.load(), GetParam().threshold);
    // A value unlike any default in between proves that the second set to 0 really overwrites what
    // is stored, rather than finding the default still there.
    EXPECT_EQ(set_nontemporal_threshold(12345), 12345u);
    EXPECT_EQ(set_nontemporal_threshold(0), GetParam().threshold);
    EXPECT_EQ(get_nontemporal_threshold(), GetParam().threshold);
}

INSTANTIATE_TEST_SUITE_P(Defaults, DefaultThresholdTest, ::testing::ValuesIn(default_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessorFactsTest, AmdWithoutExtendedLeavesFallsBackTo4MiB)
{
    // The highest extended leaf is 0x80000005, so the level-2 and level-3 sizes of leaf 0x80000006
    // are out of reach. The 64 KiB level-1 data cache that leaf 0x80000005 reports does not count
    // as outermost here, unlike a lone level-1 cache on Intel.
    emulate_processor({{vendor_leaf(0xD, "AuthenticAMD"), cpuid_answer(0x80000000, 0x80000005, 0, 0, 0),
                        cpuid_answer(0x80000005, 0, 0, 64u << 24, 0)},
                       0});
    EXPECT_EQ(data_cache_size(0), 0u);
    EXPECT_EQ(get_nontemporal_threshold(), 4194304u);
}

TEST_F(ProcessorFactsTest, SecondGetAsksNoCacheSize)
{
    emulate_processor(intel_with_caches({leaf4_cache_of(0, 1, 8, 64, 64)}));
    ASSERT_EQ(get_nontemporal_threshold(), 16384u);
    // With the cache record back to "not done", a stored value still needs no
    // detection: it is returned as it is.
    reset_copylib_state();
    nontemporal_threshold.store(16384);
    // This cache has 16 x 64 x 8192 = 8388608 bytes, so a fresh detection would give 4194304
    // instead of the stored 16384.
    emulate_processor(intel_with_caches({leaf4_cache_of(0, 3, 16, 64, 8192)}));
    EXPECT_EQ(get_nontemporal_threshold(), 16384u);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

TEST_F(ProcessorFactsTest, SetValuesAreKeptWithoutBounds)
{
    emulate_processor(intel_with_caches({leaf4_cache_of(0, 1, 8, 64, 64)}));
    // 0 is left out because it asks for the default. Even 1 and the largest 64-bit value must come
    // back unchanged, from the setter, the getter and the variable.
    for (std::uint64_t count : {std::uint64_t{1048576}, std::uint64_t{1}, std::uint64_t{8192},
                                std::numeric_limits<std::uint64_t>::max()}) {
        EXPECT_EQ(set_nontemporal_threshold(count), count);
        EXPECT_EQ(get_nontemporal_threshold(), count);
        EXPECT_EQ(nontemporal_threshold.load(), count);
    }
    // None of that needed the caches.
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

TEST_F(ProcessorFactsTest, ValueSetBeforeFirstGetSurvivesIt)
{
    emulate_processor(intel_with_caches({leaf4_cache_of(0, 1, 8, 64, 64)}));
    // The setter stores a value that is not 0, so the first get finds the choice already made and
    // does not replace it with the default of 16384.
    set_nontemporal_threshold(8192);
    EXPECT_EQ(get_nontemporal_threshold(), 8192u);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

TEST_F(ProcessorFactsTest, DefaultIsTheSameEachTimeBecauseCachesAreDetectedOnce)
{
    emulate_processor(intel_with_caches({leaf4_cache_of(0, 1, 8, 64, 64), leaf4_cache_of(1, 2, 16, 64, 1024)}));
    ASSERT_EQ(set_nontemporal_threshold(0), 524288u);
    set_nontemporal_threshold(1048576);
    // Detecting again would now give 32768 / 2 = 16384. The old 524288 comes back because only the
    // threshold was overwritten, while the cache sizes found by the first call remain.
    emulate_processor(intel_with_caches({leaf4_cache_of(0, 1, 8, 64, 64)}));
    EXPECT_EQ(set_nontemporal_threshold(0), 524288u);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

} // namespace
