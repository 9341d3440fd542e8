// processor_identity and the two tuning ratings on emulated processors.
#include <cstdint>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "tests/copylib/detect_emulation.h"

namespace {

// --- Vendor code -------------------------------------------------------------

struct VendorCase {
    const char *name;
    // Twelve characters and the terminating null, so a longer string does not compile.
    char vendor[13];
    ProcessorVendor code;
};

// CPUID returns the string in the order EBX, EDX, ECX, four characters each. "GenuineIntel" is
// thus "Genu", "ineI", "ntel", and the made-up strings below put a vendor's text in one chosen
// register and X elsewhere. "CentXXXXntel" matches Centaur by EBX and Intel by ECX, and ECX wins.
const VendorCase vendor_cases[] = {
    {"Intel", "GenuineIntel", PROCESSOR_VENDOR_INTEL},
    {"Amd", "AuthenticAMD", PROCESSOR_VENDOR_AMD},
    {"Centaur", "CentaurHauls", PROCESSOR_VENDOR_VIA},
    {"Via", "VIA VIA VIA ", PROCESSOR_VENDOR_VIA},
    {"Cyrix", "CyrixInstead", PROCESSOR_VENDOR_CYRIX},
    {"NexGen", "NexGenDriven", PROCESSOR_VENDOR_NEXGEN},
    {"Hygon", "HygonGenuine", PROCESSOR_VENDOR_OTHER},
    {"Zhaoxin", "  Shanghai  ", PROCESSOR_VENDOR_OTHER},
    {"EarlyAmdSample", "AMDisbetter!", PROCESSOR_VENDOR_OTHER},
    {"Transmeta", "GenuineTMx86", PROCESSOR_VENDOR_OTHER},
    {"OneCharacterOff", "GenuineIntal", PROCESSOR_VENDOR_OTHER},
    {"ViaWithoutTrailingBlank", "VIA_VIA_VIA_", PROCESSOR_VENDOR_OTHER},
    // Only the named register decides; the rest of the string is not read.
    {"OnlyEcxDecidesIntel", "XXXXXXXXntel", PROCESSOR_VENDOR_INTEL},
    {"OnlyEbxDecidesCentaur", "CentXXXXXXXX", PROCESSOR_VENDOR_VIA},
    {"IntelTextInEbxIsNotIntel", "ntelXXXXXXXX", PROCESSOR_VENDOR_OTHER},
    {"CentaurTextInEcxIsNotCentaur", "XXXXXXXXCent", PROCESSOR_VENDOR_OTHER},
    // Order of the tests: ECX before EBX, Intel before AMD, Centaur before the rest.
    {"IntelBeatsCentaur", "CentXXXXntel", PROCESSOR_VENDOR_INTEL},
    {"IntelBeatsNexGen", "NexGXXXXntel", PROCESSOR_VENDOR_INTEL},
    {"AmdBeatsCyrix", "CyriXXXXcAMD", PROCESSOR_VENDOR_AMD},
    {"AmdBeatsVia", "VIA XXXXcAMD", PROCESSOR_VENDOR_AMD},
};

class VendorTest : public ProcessorFactsTest, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(VendorTest, CodeFollowsVendorString)
{
    emulate_processor({{vendor_leaf(1, GetParam().vendor), leaf1(0, 0)}, 0});
    // The start value 99 makes an output that the call never wrote stand out in a failure message.
    ProcessorVendor vendor = 99;
    EXPECT_EQ(processor_identity(&vendor, nullptr, nullptr), 0);
    EXPECT_EQ(vendor, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Strings, VendorTest, ::testing::ValuesIn(vendor_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessorFactsTest, VendorRegistersHoldThePublishedConstants)
{
    // The register values themselves, as the processors return them.
    emulate_processor({{cpuid_answer(0, 0xD, 0x68747541, 0x444D4163, 0x69746E65)}, 0});
    // The first character sits in the lowest byte: 0x68747541 holds 0x41, 0x75, 0x74, 0x68, which
    // reads "Auth". This test bypasses vendor_leaf, so a byte-order mistake shared by that helper
    // and the library cannot hide.
    ProcessorVendor vendor = 0;
    processor_identity(&vendor, nullptr, nullptr);
    EXPECT_EQ(vendor, PROCESSOR_VENDOR_AMD);
    // EBX alone is filled, with "VIA " and its trailing blank. ECX and EDX are 0, which shows that
    // the match needs neither of them.
    emulate_processor({{cpuid_answer(0, 0xD, 0x20414956, 0, 0)}, 0});
    processor_identity(&vendor, nullptr, nullptr);
    EXPECT_EQ(vendor, PROCESSOR_VENDOR_VIA);
}

// --- Family and model ----------------------------------------------------------

struct SignatureCase {
    const char *name;
    std::uint32_t eax;
    std::uint32_t family;
    std::uint32_t model;
};

// The family is bits 8-11 plus bits 20-27, and the model is bits 16-19 shifted left by 4 and
// joined with bits 4-7. For 0x000306A9 that is 6 + 0 = 6 and 0x30 | 0xA = 0x3A. For 0x00B00F21 the
// family is 0xF + 0xB = 0x1A. The largest possible family is 0xF + 0xFF = 0x10E.
const SignatureCase signature_cases[] = {
    {"Pentium4Northwood", 0x00000F29, 0xF, 0x2},
    {"Core2Conroe", 0x000006F6, 0x6, 0xF},
    {"IvyBridge", 0x000306A9, 0x6, 0x3A},
    {"SkylakeServer", 0x00050654, 0x6, 0x55},
    {"PhenomII", 0x00100F42, 0x10, 0x4},
    {"Zen", 0x00800F11, 0x17, 0x1},
    {"Zen5", 0x00B00F21, 0x1A, 0x2},
    {"BaseFamilyFExtendedOne", 0x00100F00, 0x10, 0x0},
    // The extended fields are used whatever the base family says.
    {"BaseFamily5KeepsExtendedModel", 0x00010520, 0x5, 0x12},
    {"BaseFamily6AddsExtendedFamily", 0x00200600, 0x8, 0x0},
    {"LargestFields", 0x0FFF0FF0, 0x10E, 0xFF},
    // Stepping (bits 0-3), processor type (12-13) and bits 28-31 are not used.
    {"SteppingTypeAndReservedIgnored", 0xF000300F, 0x0, 0x0},
    {"AllOnes", 0xFFFFFFFF, 0x10E, 0xFF},
};

class SignatureTest : public ProcessorFactsTest, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureTest, FamilyAndModelFormulas)
{
    const SignatureCase &c = GetParam();
    emulate_processor({{vendor_leaf(1, "GenuineIntel"), leaf1(c.eax, 0)}, 0});
    ProcessorVendor vendor = 0;
    // 0xDEAD lies above the largest family, 0x10E, and the largest model, 0xFF, so an output left
    // unwritten cannot pass for a result.
    std::uint32_t family = 0xDEAD;
    std::uint32_t model = 0xDEAD;
    EXPECT_EQ(processor_identity(&vendor, &family, &model), 0);
    EXPECT_EQ(family, c.family);
    EXPECT_EQ(model, c.model);
}

INSTANTIATE_TEST_SUITE_P(Formulas, SignatureTest, ::testing::ValuesIn(signature_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessorFactsTest, SignatureHelperRoundTrips)
{
    // The encoder the rating tables rely on, checked against the decoder.
    for (std::uint32_t family : {5u, 6u, 0xFu, 0x10u, 0x16u, 0x1Au}) {
        // The values lie on both sides of the limits of the base fields. A family above 0xF needs
        // the extended family, and a model above 0xF the extended model, so 0x1A with 0x1C
        // exercises both at once.
        for (std::uint32_t model : {0x0u, 0x1Cu, 0x3Au, 0xFFu}) {
            emulate_processor({{vendor_leaf(1, "GenuineIntel"), leaf1(signature(family, model), 0)}, 0});
            std::uint32_t f = 0;
            std::uint32_t m = 0;
            processor_identity(nullptr, &f, &m);
            EXPECT_EQ(f, family);
            EXPECT_EQ(m, model);
        }
    }
}

// --- Pointers and freshness --------------------------------------------------------

TEST_F(ProcessorFactsTest, NullPointersAreSkippedAndCpuidStillRuns)
{
    emulate_processor({{vendor_leaf(1, "AuthenticAMD"), leaf1(0x00800F11, 0)}, 0});
    EXPECT_EQ(processor_identity(nullptr, nullptr, nullptr), 0);
    // Compared before the next calls, since each of them reads leaves 0 and 1 again and would
    // lengthen the list.
    EXPECT_EQ(requested_leaves(), (std::vector<std::uint32_t>{0, 1}));

    // Each output is guarded on its own: a null vendor or family must not keep the model from
    // being written, nor a null model the other two. 0x00800F11 decodes to family 0xF + 8 = 0x17
    // and model 1.
    std::uint32_t model = 0;
    EXPECT_EQ(processor_identity(nullptr, nullptr, &model), 0);
    EXPECT_EQ(model, 0x1u);
    ProcessorVendor vendor = 0;
    std::uint32_t family = 0;
    EXPECT_EQ(processor_identity(&vendor, &family, nullptr), 0);
    EXPECT_EQ(vendor, PROCESSOR_VENDOR_AMD);
    EXPECT_EQ(family, 0x17u);
}

TEST_F(ProcessorFactsTest, IdentityIsReadAfreshOnEveryCall)
{
    emulate_processor({{vendor_leaf(1, "GenuineIntel"), leaf1(signature(6, 0x3A), 0)}, 0});
    ProcessorVendor vendor = 0;
    std::uint32_t family = 0;
    std::uint32_t model = 0;
    processor_identity(&vendor, &family, &model);
    ASSERT_EQ(vendor, PROCESSOR_VENDOR_INTEL);

    emulate_processor({{vendor_leaf(1, "AuthenticAMD"), leaf1(signature(0x17, 0x71), 0)}, 0});
    processor_identity(&vendor, &family, &model);
    EXPECT_EQ(vendor, PROCESSOR_VENDOR_AMD);
    EXPECT_EQ(family, 0x17u);
    EXPECT_EQ(model, 0x71u);
    // Exactly one pair of leaves since the second emulate_processor: the call went to the
    // processor again and reused nothing from the first.
    EXPECT_EQ(requested_leaves(), (std::vector<std::uint32_t>{0, 1}));
}

// --- Ratings -----------------------------------------------------------------------

struct RatingCase {
    // Both rating tables use these rows. Family and model are the decoded values, which
    // signature() packs into EAX, not the raw bit fields.
    const char *name;
    char vendor[13];
    std::uint32_t family;
    std::uint32_t model;
    std::int32_t rating;
};

// The rows sit on both sides of each limit. On Intel, models below 0x1A and model 0x1C rate 0, and
// the rows for families 7 and 0x10 show that these model rules are not tied to family 6. Families
// 5 and 0xF rate 0 even with a model that passes. On AMD, family 0x16 is an exception between 0x15
// and 0x17, which both rate 2. For Centaur and VIA the rating changes from 0 to 1 between families
// 0xF and 0x10.
const RatingCase unaligned_load_cases[] = {
    {"IntelFamily5", "GenuineIntel", 5, 0x30, 0},
    {"IntelFamily6Model19", "GenuineIntel", 6, 0x19, 0},
    {"IntelFamily6Model1A", "GenuineIntel", 6, 0x1A, 2},
    {"IntelFamily6Model1B", "GenuineIntel", 6, 0x1B, 2},
    {"IntelFamily6Model1C", "GenuineIntel", 6, 0x1C, 0},
    {"IntelFamily6Model1D", "GenuineIntel", 6, 0x1D, 2},
    {"IntelFamily6ModelFF", "GenuineIntel", 6, 0xFF, 2},
    {"IntelFamily7Model1C", "GenuineIntel", 7, 0x1C, 0},
    {"IntelFamilyFModel30", "GenuineIntel", 0xF, 0x30, 0},
    {"IntelFamily10Model30", "GenuineIntel", 0x10, 0x30, 2},
    {"IntelFamily10Model19", "GenuineIntel", 0x10, 0x19, 0},
    {"AmdFamily6", "AuthenticAMD", 6, 0x30, 0},
    {"AmdFamilyF", "AuthenticAMD", 0xF, 0x30, 0},
    {"AmdFamily10", "AuthenticAMD", 0x10, 0, 2},
    {"AmdFamily15", "AuthenticAMD", 0x15, 0, 2},
    {"AmdFamily16", "AuthenticAMD", 0x16, 0x30, 0},
    {"AmdFamily17", "AuthenticAMD", 0x17, 0, 2},
    {"AmdFamily1A", "AuthenticAMD", 0x1A, 0x2, 2},
    {"CentaurFamily6", "CentaurHauls", 6, 0xF, 0},
    {"CentaurFamilyF", "CentaurHauls", 0xF, 0xFF, 0},
    {"CentaurFamily10", "CentaurHauls", 0x10, 0, 1},
    {"ViaFamily10", "VIA VIA VIA ", 0x10, 0, 1},
    {"ViaFamily6", "VIA VIA VIA ", 6, 0, 0},
    {"OtherVendorFamily0", "HygonGenuine", 0, 0, 1},
    {"OtherVendorFamily18", "HygonGenuine", 0x18, 0, 1},
    {"CyrixFamily5", "CyrixInstead", 5, 0, 1},
    {"NexGenFamily5", "NexGenDriven", 5, 0, 1},
};

class UnalignedLoadRatingTest : public ProcessorFactsTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(UnalignedLoadRatingTest, RowsOfTheVendorDecide)
{
    const RatingCase &c = GetParam();
    // The feature flags are 0, which would mean level 4, yet ratings of 2 are still expected: this
    // rating does not depend on the instruction set level.
    emulate_processor({{vendor_leaf(1, c.vendor), leaf1(signature(c.family, c.model), 0)}, 0});
    EXPECT_EQ(unaligned_load_rating(), c.rating);
    // Reads the identity and nothing else.
    EXPECT_EQ(requested_leaves(), (std::vector<std::uint32_t>{0, 1}));
    // An XGETBV would mean that the level was computed on the way.
    EXPECT_EQ(emulated_xgetbv_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnalignedLoadRatingTest, ::testing::ValuesIn(unaligned_load_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Leaf-1 flags for level 11 (AVX usable, PCLMULQDQ missing) and for level 10
// (everything to AVX but the operating system does not save the AVX state).
constexpr std::uint32_t level11_ecx = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 23) | (1u << 27) | (1u << 28);
// Bits 1 and 2, the SSE and AVX states, must both be set: 0x7 & 0x6 is 0x6 and passes.
constexpr std::uint64_t xcr0_avx = 0x7;
// 0x3 & 0x6 is only 0x2, so the same leaf-1 flags stop one level lower, at 10.
constexpr std::uint64_t xcr0_sse_only = 0x3;

// Here the Intel limit does belong to family 6: models up to 0x3A rate 0, while the same or lower
// models in families 5, 7 and 0xF rate 2. On AMD the model matters within family 0x15, where 0x2F
// rates 0 and 0x30 rates 1, but not in family 0x16, where models 0x00 and 0x2F both rate 2.
// Vendors without rows of their own, VIA among them, get 1.
const RatingCase store256_cases[] = {
    {"IntelFamily6Model3A", "GenuineIntel", 6, 0x3A, 0},
    {"IntelFamily6Model00", "GenuineIntel", 6, 0x00, 0},
    {"IntelFamily6Model3B", "GenuineIntel", 6, 0x3B, 2},
    {"IntelFamily6Model3C", "GenuineIntel", 6, 0x3C, 2},
    {"IntelFamilyFModel00", "GenuineIntel", 0xF, 0x00, 2},
    {"IntelFamily5Model00", "GenuineIntel", 5, 0x00, 2},
    {"IntelFamily7Model3A", "GenuineIntel", 7, 0x3A, 2},
    {"AmdFamily15Model2F", "AuthenticAMD", 0x15, 0x2F, 0},
    {"AmdFamily15Model30", "AuthenticAMD", 0x15, 0x30, 1},
    {"AmdFamily15Model60", "AuthenticAMD", 0x15, 0x60, 1},
    {"AmdFamily10Model00", "AuthenticAMD", 0x10, 0x00, 0},
    {"AmdFamily16Model00", "AuthenticAMD", 0x16, 0x00, 2},
    {"AmdFamily16Model2F", "AuthenticAMD", 0x16, 0x2F, 2},
    {"AmdFamily17Model01", "AuthenticAMD", 0x17, 0x01, 2},
    {"CentaurFamily6", "CentaurHauls", 6, 0x00, 1},
    {"ViaFamily6", "VIA VIA VIA ", 6, 0x3A, 1},
    {"CyrixFamily6", "CyrixInstead", 6, 0x00, 1},
    {"NexGenFamily6", "NexGenDriven", 6, 0x00, 1},
    {"OtherVendorFamily18", "HygonGenuine", 0x18, 0x00, 1},
};

class Store256RatingTest : public ProcessorFactsTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(Store256RatingTest, RowsOfTheVendorDecideFromLevel11)
{
    const RatingCase &c = GetParam();
    // Level 11 is the lowest at which the vendor's rows are consulted. Stopping there, for want of
    // PCLMULQDQ, also keeps leaf 7 out of the request list.
    emulate_processor({{vendor_leaf(7, c.vendor), leaf1(signature(c.family, c.model), level11_ecx)}, xcr0_avx});
    EXPECT_EQ(store256_rating(), c.rating);
    // This call adds nothing to the list checked below, because the rating has already computed
    // and cached the level. The expected {1, 0, 1} comes from store256_rating alone: leaf 1 for
    // the level, then leaves 0 and 1 for the identity.
    EXPECT_EQ(instruction_set_level(), 11);
    // The level first, then the identity.
    EXPECT_EQ(requested_leaves(), (std::vector<std::uint32_t>{1, 0, 1}));
}

// The same rows run again with only XCR0 changed, so those that rated 1 or 2 above must now drop
// to 0. The single leaf 1 in the list proves that the level check returns before leaf 0 is read.
TEST_P(Store256RatingTest, BelowLevel11EveryVendorRatesZeroWithoutReadingTheIdentity)
{
    const RatingCase &c = GetParam();
    emulate_processor({{vendor_leaf(7, c.vendor), leaf1(signature(c.family, c.model), level11_ecx)}, xcr0_sse_only});
    // The rating has to come first: it is the call that computes the level, and the next line
    // merely confirms the cached 10.
    EXPECT_EQ(store256_rating(), 0);
    EXPECT_EQ(instruction_set_level(), 10);
    EXPECT_EQ(requested_leaves(), (std::vector<std::uint32_t>{1}));
}

INSTANTIATE_TEST_SUITE_P(Rows, Store256RatingTest, ::testing::ValuesIn(store256_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessorFactsTest, RatingsAreNotCachedButTheLevelIs)
{
    // Model 0x3A is the last one in family 6 to rate 0 for 256-bit stores, and it is past the
    // limit for unaligned loads, so the two ratings start out different.
    emulate_processor({{vendor_leaf(7, "GenuineIntel"), leaf1(signature(6, 0x3A), level11_ecx)}, xcr0_avx});
    ASSERT_EQ(store256_rating(), 0);
    ASSERT_EQ(unaligned_load_rating(), 2);

    // Only the model changes, from 0x3A to 0x19, which is below 0x1A. A cached unaligned rating
    // would still be 2.
    emulate_processor({{vendor_leaf(7, "GenuineIntel"), leaf1(signature(6, 0x19), level11_ecx)}, xcr0_avx});
    EXPECT_EQ(unaligned_load_rating(), 0);
    // Model 0x19 rates 0 for 256-bit moves too, now that the identity is read again.
    EXPECT_EQ(store256_rating(), 0);
    emulate_processor({{vendor_leaf(7, "GenuineIntel"), leaf1(signature(6, 0x3C), 0)}, 0});
    // The level stays 11 from the first computation, though these flags give 4.
    EXPECT_EQ(store256_rating(), 2);
    // Had the level been computed again, a leaf 1 would stand before this pair, and level 4 would
    // have ended the rating at 0 without reading the identity.
    EXPECT_EQ(requested_leaves(), (std::vector<std::uint32_t>{0, 1}));
}

} // namespace
