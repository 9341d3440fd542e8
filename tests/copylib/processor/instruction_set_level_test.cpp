// instruction_set_level on emulated processors: where the chain stops, which
// leaves and how many XGETBVs it executes on the way, and its caching.
#include <cstdint>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "tests/copylib/detect_emulation.h"

namespace {

// Flag bits, written out here independently of the library's own constants.
constexpr std::uint32_t sse3 = 1u << 0, pclmulqdq = 1u << 1, ssse3 = 1u << 9, fma = 1u << 12, sse4_1 = 1u << 19,
                        sse4_2 = 1u << 20, popcnt = 1u << 23, aes = 1u << 25, osxsave = 1u << 27, avx = 1u << 28,
                        f16c = 1u << 29;
// These three lines of masks belong to three different registers. A bit value identifies a flag
// only together with its register: avx2 and lzcnt are both 1 << 5.
constexpr std::uint32_t bmi1 = 1u << 3, avx2 = 1u << 5, bmi2 = 1u << 8, avx512f = 1u << 16, avx512dq = 1u << 17,
                        avx512bw = 1u << 30, avx512vl = 1u << 31;
// Read from ECX of leaf 0x80000001, while avx2, the same bit value, is read from EBX of leaf 7.
constexpr std::uint32_t lzcnt = 1u << 5;

// The rows below clear one flag at a time from this mask. osxsave has to be in it, because the
// chain executes no XGETBV without that flag and would stop at level 10 in each later row.
constexpr std::uint32_t all_leaf1 = sse3 | pclmulqdq | ssse3 | fma | sse4_1 | sse4_2 | popcnt | aes | osxsave | avx | f16c;
constexpr std::uint32_t all_leaf7 = bmi1 | avx2 | bmi2 | avx512f | avx512dq | avx512bw | avx512vl;
constexpr std::uint64_t xcr0_avx512 = 0xE7;  // x87, SSE, AVX, opmask, ZMM upper halves, ZMM16-31

// The rows fill this by position. The three register fields have the same type, so swapping two of
// them in a row still compiles and merely describes another processor.
struct LevelCase {
    const char *name;
    std::uint32_t leaf1_ecx;
    std::uint32_t leaf7_ebx;
    std::uint32_t extended_ecx;  // leaf 0x80000001
    std::uint64_t xcr0;
    std::int32_t level;
    std::vector<std::uint32_t> leaves;  // in the order executed
    // 0 if the chain stops before the AVX state check, 1 once that check is made, 2 if it also
    // gets to the AVX-512 state check. A missing AVX flag still costs one read, since XCR0 is
    // tested before that flag.
    std::size_t xgetbv_count;
};

// These lists must stay above level_cases: the table copies them during dynamic initialization,
// which runs in order of definition within a source file.
const std::vector<std::uint32_t> leaf1_only{1};
const std::vector<std::uint32_t> through_leaf7{1, 7};
// The extended leaf is asked for only after FMA, F16C, BMI1 and BMI2 have passed. A processor
// without BMI2 therefore stops at 13 with two leaves, one without LZCNT at the same 13 with three.
const std::vector<std::uint32_t> all_leaves{1, 7, 0x80000001};

// Every test of the chain failing in turn, with all the others passing where
// that is possible, so that a test made in the wrong place or on the wrong bit
// shows as a wrong level.
const LevelCase level_cases[] = {
    {"NoLeaf1Flags", 0, all_leaf7, lzcnt, xcr0_avx512, 4, leaf1_only, 0},
    {"Sse3Missing", all_leaf1 & ~sse3, all_leaf7, lzcnt, xcr0_avx512, 4, leaf1_only, 0},
    {"Ssse3Missing", all_leaf1 & ~ssse3, all_leaf7, lzcnt, xcr0_avx512, 5, leaf1_only, 0},
    {"Sse41Missing", all_leaf1 & ~sse4_1, all_leaf7, lzcnt, xcr0_avx512, 6, leaf1_only, 0},
    {"PopcntMissingGivesEightNeverSeven", sse3 | ssse3 | sse4_1, 0, 0, 0, 8, leaf1_only, 0},
    {"PopcntMissing", all_leaf1 & ~popcnt, all_leaf7, lzcnt, xcr0_avx512, 8, leaf1_only, 0},
    {"Sse42Missing", all_leaf1 & ~sse4_2, all_leaf7, lzcnt, xcr0_avx512, 9, leaf1_only, 0},
    {"OsxsaveMissingExecutesNoXgetbv", all_leaf1 & ~osxsave, all_leaf7, lzcnt, xcr0_avx512, 10, leaf1_only, 0},
    {"Xcr0WithoutAvxState", all_leaf1, all_leaf7, lzcnt, 0x3, 10, leaf1_only, 1},
    {"Xcr0WithoutSseState", all_leaf1, all_leaf7, lzcnt, 0x5, 10, leaf1_only, 1},
    {"Xcr0Zero", all_leaf1, all_leaf7, lzcnt, 0, 10, leaf1_only, 1},
    {"AvxMissing", all_leaf1 & ~avx, all_leaf7, lzcnt, xcr0_avx512, 10, leaf1_only, 1},
    {"PclmulqdqMissing", all_leaf1 & ~pclmulqdq, all_leaf7, lzcnt, xcr0_avx512, 11, leaf1_only, 1},
    {"AesMissing", all_leaf1 & ~aes, all_leaf7, lzcnt, xcr0_avx512, 11, leaf1_only, 1},
    {"Avx2Missing", all_leaf1, all_leaf7 & ~avx2, lzcnt, xcr0_avx512, 12, through_leaf7, 1},
    {"FmaMissing", all_leaf1 & ~fma, all_leaf7, lzcnt, xcr0_avx512, 13, through_leaf7, 1},
    {"F16cMissing", all_leaf1 & ~f16c, all_leaf7, lzcnt, xcr0_avx512, 13, through_leaf7, 1},
    {"Bmi1Missing", all_leaf1, all_leaf7 & ~bmi1, lzcnt, xcr0_avx512, 13, through_leaf7, 1},
    {"Bmi2Missing", all_leaf1, all_leaf7 & ~bmi2, lzcnt, xcr0_avx512, 13, through_leaf7, 1},
    {"LzcntMissingWhateverAvx512Says", all_leaf1, all_leaf7, 0, xcr0_avx512, 13, all_leaves, 1},
    {"Avx512fMissing", all_leaf1, all_leaf7 & ~avx512f, lzcnt, xcr0_avx512, 14, all_leaves, 1},
    {"Xcr0WithoutAvx512States", all_leaf1, all_leaf7, lzcnt, 0x7, 14, all_leaves, 2},
    {"Xcr0WithoutOpmaskState", all_leaf1, all_leaf7, lzcnt, 0xC7, 14, all_leaves, 2},
    {"Xcr0WithoutZmmUpperHalves", all_leaf1, all_leaf7, lzcnt, 0xA7, 14, all_leaves, 2},
    {"Xcr0WithoutZmm16To31", all_leaf1, all_leaf7, lzcnt, 0x67, 14, all_leaves, 2},
    {"Avx512dqMissing", all_leaf1, all_leaf7 & ~avx512dq, lzcnt, xcr0_avx512, 15, all_leaves, 2},
    {"Avx512bwMissing", all_leaf1, all_leaf7 & ~avx512bw, lzcnt, xcr0_avx512, 15, all_leaves, 2},
    {"Avx512vlMissing", all_leaf1, all_leaf7 & ~avx512vl, lzcnt, xcr0_avx512, 15, all_leaves, 2},
    {"Everything", all_leaf1, all_leaf7, lzcnt, xcr0_avx512, 16, all_leaves, 2},
    // The first read tests bits 1 and 2 only, the second bits 5 to 7 only.
    {"Xcr0BitsOutsideTheTestsIgnored", all_leaf1, all_leaf7, lzcnt, 0xE6, 16, all_leaves, 2},
    {"AllRegistersAllOnes", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, ~std::uint64_t{0}, 16, all_leaves, 2},
};

EmulatedProcessor processor_for(const LevelCase &c)
{
    // The arguments after the leaf number are EAX, EBX, ECX and EDX, so leaf 7 carries its flags
    // in the second and leaf 0x80000001 in the third. No leaf 0 is supplied, as the level depends
    // on no vendor or highest leaf.
    return {{leaf1(0, c.leaf1_ecx), cpuid_answer(7, 0, c.leaf7_ebx, 0, 0), cpuid_answer(0x80000001, 0, 0, c.extended_ecx, 0)},
            c.xcr0};
}

class InstructionSetLevelTest : public ProcessorFactsTest, public ::testing::WithParamInterface<LevelCase> {};

// The level has to be computed before the two records are looked at. Comparing whole vectors also
// catches a leaf asked twice or in another order. With XCR0 = 0x3, for example, 0x3 & 0x6 is 0x2
// and not 0x6, so the chain stops at 10 after leaf 1 and one XGETBV.
TEST_P(InstructionSetLevelTest, ChainStopsAtFirstFailedTest)
{
    const LevelCase &c = GetParam();
    emulate_processor(processor_for(c));
    EXPECT_EQ(instruction_set_level(), c.level);
    EXPECT_EQ(requested_leaves(), c.leaves);
    EXPECT_EQ(emulated_xgetbv_count(), c.xgetbv_count);
}

// Leaf 7 selects its subleaf by ECX on input, so a leftover value there could return the flags of
// another subleaf. The loop holds leaves 1 and 0x80000001 to the same rule.
TEST_P(InstructionSetLevelTest, LeafSevenIsAskedWithSubleafZero)
{
    emulate_processor(processor_for(GetParam()));
    instruction_set_level();
    for (const CpuidRequest &request : emulated_cpuid_requests()) EXPECT_EQ(request.subleaf, 0u) << request.leaf;
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Chain, InstructionSetLevelTest, ::testing::ValuesIn(level_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessorFactsTest, LevelIsCachedAndNotRecomputedWhenTheProcessorChanges)
{
    emulate_processor({{leaf1(0, all_leaf1), cpuid_answer(7, 0, all_leaf7, 0, 0), cpuid_answer(0x80000001, 0, 0, lzcnt, 0)},
                       xcr0_avx512});
    ASSERT_EQ(instruction_set_level(), 16);

    // This processor would give level 4, so a recomputation shows in the value as well as in the
    // request records, which start empty again with each emulate_processor.
    emulate_processor({{leaf1(0, 0)}, 0});
    EXPECT_EQ(instruction_set_level(), 16);
    EXPECT_EQ(instruction_set_level(), 16);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
    EXPECT_EQ(emulated_xgetbv_count(), 0u);
}

// Level 4 is a result like the others, not a mark for "not computed yet". A cache that confused
// the two would ask leaf 1 again here and climb past 4.
TEST_F(ProcessorFactsTest, LowestLevelIsCachedToo)
{
    emulate_processor({{leaf1(0, 0)}, 0});
    ASSERT_EQ(instruction_set_level(), 4);
    emulate_processor({{leaf1(0, all_leaf1)}, xcr0_avx512});
    EXPECT_EQ(instruction_set_level(), 4);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

} // namespace
