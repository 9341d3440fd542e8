// Whole processors: the register values of real processors (as their CPUID
// dumps publish them; the leaves the facts do not read are left out) and every
// fact the library derives from them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "tests/copylib/detect_emulation.h"

namespace {

// Rows are filled by position. Several neighbouring fields share a type, so swapping two values in
// a row, such as the two ratings, compiles without complaint and shows up only as a failing test.
struct ProcessorCase {
    const char *name;
    EmulatedProcessor processor;
    ProcessorVendor vendor;
    // The base family from leaf 1 EAX, plus the extended family when the base is 0xF. For
    // 0x00B00F21 this is 0xF + 0xB = 0x1A.
    std::uint32_t family;
    // For families 6 and 0xF the extended model supplies the high digit: 0x000206A7 has extended
    // model 2 and base model 0xA, giving 0x2A.
    std::uint32_t model;
    std::int32_t level;
    // The ratings do not follow from the level alone. Ryzen7_1800X and HygonDhyana both reach
    // level 14, but the first has 2 for both ratings and the second has 1.
    std::int32_t unaligned_load;
    std::int32_t store256;
    // The expected answers of data_cache_size. They come from whichever method applies to the
    // vendor, so a row needs to list the leaves that method reads.
    std::array<std::uint64_t, 4> caches;  // levels 1 to 4
    // Half of the outermost cache among levels 3, 2 and 1, or 4194304 when no cache size was
    // found. Corei7_8700 has 12582912 at level 3 and so 6291456 here; CyrixMII has no sizes and
    // gets the fixed value.
    std::uint64_t threshold;
};

CpuidAnswer leaf7(std::uint32_t ebx) { return cpuid_answer(7, 0, ebx, 0, 0); }
CpuidAnswer leaf(std::uint32_t number, std::uint32_t eax, std::uint32_t ebx, std::uint32_t ecx, std::uint32_t edx)
{
    return cpuid_answer(number, eax, ebx, ecx, edx);
}
// Takes raw register values as a dump shows them, with the counts already reduced by one, unlike a
// helper that builds them from ways and sets.
CpuidAnswer subleaf4(std::uint32_t subleaf, std::uint32_t eax, std::uint32_t ebx, std::uint32_t ecx)
{
    return cpuid_answer(4, eax, ebx, ecx, 0, subleaf);
}

// To check a row by hand, take level 3 of XeonGold6148: EBX 0x0280003F means 11 ways, 1 partition
// and 64-byte lines, and ECX 0x00009FFF means 40960 sets, so 11 * 40960 * 64 = 28835840 bytes and
// a threshold of 14417920. CyrixMII does describe a level 1 cache in leaf 0x80000005, but its
// highest extended leaf is below 0x80000006, so the sizes stay zero. A10_7850K_Steamroller has no
// level 3, so its threshold is half of level 2.
const ProcessorCase processor_cases[] = {
    {"Pentium4Northwood",
     {{vendor_leaf(2, "GenuineIntel"), leaf(1, 0x00000F29, 0x00010809, 0x00004400, 0xBFEBFBFF),
       leaf(2, 0x665B5001, 0x00000000, 0x00000000, 0x007B7040), leaf(0x80000000, 0x80000004, 0, 0, 0)},
      0},
     PROCESSOR_VENDOR_INTEL, 0xF, 0x2, 4, 0, 0, {8192, 524288, 0, 0}, 262144},
    {"Core2DuoE6600",
     {{vendor_leaf(0xA, "GenuineIntel"), leaf(1, 0x000006F6, 0x00020800, 0x0000E3BD, 0xBFEBFBFF),
       leaf(2, 0x05B0B101, 0x005657F0, 0x00000000, 0x2CB43049), subleaf4(0, 0x04000121, 0x01C0003F, 0x0000003F),
       subleaf4(1, 0x04000122, 0x01C0003F, 0x0000003F), subleaf4(2, 0x04004143, 0x03C0003F, 0x00000FFF),
       leaf(0x80000000, 0x80000008, 0, 0, 0), leaf(0x80000001, 0, 0, 0x00000001, 0x20100000),
       leaf(0x80000006, 0, 0, 0x10008040, 0)},
      0},
     PROCESSOR_VENDOR_INTEL, 0x6, 0xF, 6, 0, 0, {32768, 4194304, 0, 0}, 2097152},
    {"Corei7_2600K",
     {{vendor_leaf(0xD, "GenuineIntel"), leaf(1, 0x000206A7, 0x03100800, 0x1FBAE3FF, 0xBFEBFBFF),
       leaf(2, 0x76035A01, 0x00F0B0FF, 0x00000000, 0x00CA0000), subleaf4(0, 0x1C004121, 0x01C0003F, 0x0000003F),
       subleaf4(1, 0x1C004122, 0x01C0003F, 0x0000003F), subleaf4(2, 0x1C004143, 0x01C0003F, 0x000001FF),
       subleaf4(3, 0x1C03C163, 0x03C0003F, 0x00001FFF), leaf7(0x00000000), leaf(0x80000000, 0x80000008, 0, 0, 0),
       leaf(0x80000001, 0, 0, 0x00000001, 0x28100800)},
      0x7},
     PROCESSOR_VENDOR_INTEL, 0x6, 0x2A, 12, 2, 0, {32768, 262144, 8388608, 0}, 4194304},
    {"Corei7_8700",
     {{vendor_leaf(0x16, "GenuineIntel"), leaf(1, 0x000906EA, 0x00100800, 0x7FFAFBFF, 0xBFEBFBFF),
       leaf(2, 0x00FEFF01, 0x000000F0, 0x00000000, 0x00C30000), subleaf4(0, 0x1C004121, 0x01C0003F, 0x0000003F),
       subleaf4(1, 0x1C004122, 0x01C0003F, 0x0000003F), subleaf4(2, 0x1C004143, 0x00C0003F, 0x000003FF),
       subleaf4(3, 0x1C03C163, 0x03C0003F, 0x00002FFF), leaf7(0x029C67AF), leaf(0x80000000, 0x80000008, 0, 0, 0),
       leaf(0x80000001, 0, 0, 0x00000121, 0x2C100800)},
      0x1F},
     PROCESSOR_VENDOR_INTEL, 0x6, 0x9E, 14, 2, 2, {32768, 262144, 12582912, 0}, 6291456},
    {"XeonGold6148",
     {{vendor_leaf(0x16, "GenuineIntel"), leaf(1, 0x00050654, 0x00400800, 0x7FFEFBFF, 0xBFEBFBFF),
       subleaf4(0, 0x7C004121, 0x01C0003F, 0x0000003F), subleaf4(1, 0x7C004122, 0x01C0003F, 0x0000003F),
       subleaf4(2, 0x7C004143, 0x03C0003F, 0x000003FF), subleaf4(3, 0x7C0FC163, 0x0280003F, 0x00009FFF),
       leaf7(0xD39FFFFB), leaf(0x80000000, 0x80000008, 0, 0, 0), leaf(0x80000001, 0, 0, 0x00000121, 0x2C100800)},
      0x2FF},
     PROCESSOR_VENDOR_INTEL, 0x6, 0x55, 16, 2, 2, {32768, 1048576, 28835840, 0}, 14417920},
    {"AthlonX2_K8",
     {{vendor_leaf(1, "AuthenticAMD"), leaf(1, 0x00040FB2, 0x01020800, 0x00000001, 0x178BFBFF),
       leaf(0x80000000, 0x80000018, 0, 0, 0), leaf(0x80000001, 0x00040FB2, 0, 0x0000001F, 0xEBD3FBFF),
       leaf(0x80000005, 0xFF08FF08, 0xFF20FF20, 0x40020140, 0x40020140), leaf(0x80000006, 0, 0x42004200, 0x02008140, 0)},
      0},
     PROCESSOR_VENDOR_AMD, 0xF, 0x4B, 5, 0, 0, {65536, 524288, 0, 0}, 262144},
    {"PhenomII_X4_940",
     {{vendor_leaf(5, "AuthenticAMD"), leaf(1, 0x00100F42, 0x00040800, 0x00802009, 0x178BFBFF),
       leaf(0x80000000, 0x8000001B, 0, 0, 0), leaf(0x80000001, 0x00100F42, 0, 0x000037FF, 0xEFD3FBFF),
       leaf(0x80000005, 0xFF30FF10, 0xFF30FF20, 0x40020140, 0x40020140),
       leaf(0x80000006, 0x20800000, 0x42004200, 0x02008140, 0x0030B140)},
      0},
     PROCESSOR_VENDOR_AMD, 0x10, 0x4, 5, 2, 0, {65536, 524288, 6291456, 0}, 3145728},
    {"FX8150_Bulldozer",
     {{vendor_leaf(0xD, "AuthenticAMD"), leaf(1, 0x00600F12, 0x00080800, 0x1E98220B, 0x178BFBFF), leaf7(0x00000000),
       leaf(0x80000000, 0x8000001E, 0, 0, 0), leaf(0x80000001, 0x00600F12, 0, 0x01C9BFFF, 0x2FD3FBFF),
       leaf(0x80000005, 0xFF20FF18, 0xFF20FF30, 0x10040140, 0x40020140),
       leaf(0x80000006, 0x64000000, 0x64004200, 0x08008140, 0x0040C140)},
      0x7},
     PROCESSOR_VENDOR_AMD, 0x15, 0x1, 12, 2, 0, {16384, 2097152, 8388608, 0}, 4194304},
    {"A10_7850K_Steamroller",
     {{vendor_leaf(0xD, "AuthenticAMD"), leaf(1, 0x00630F01, 0x00040800, 0x3E98320B, 0x178BFBFF), leaf7(0x00000008),
       leaf(0x80000000, 0x8000001E, 0, 0, 0), leaf(0x80000001, 0x00630F01, 0, 0x2FEBBFFF, 0x2FD3FBFF),
       leaf(0x80000005, 0xFF40FF18, 0xFF40FF30, 0x10040140, 0x60030140),
       leaf(0x80000006, 0x64006400, 0x64004200, 0x08008140, 0x00000000)},
      0x7},
     PROCESSOR_VENDOR_AMD, 0x15, 0x30, 12, 2, 1, {16384, 2097152, 0, 0}, 1048576},
    {"Athlon5350_Jaguar",
     {{vendor_leaf(0xD, "AuthenticAMD"), leaf(1, 0x00700F01, 0x00040800, 0x3ED8220B, 0x178BFBFF), leaf7(0x00000008),
       leaf(0x80000000, 0x8000001E, 0, 0, 0), leaf(0x80000001, 0x00700F01, 0, 0x154037FF, 0x2FD3FBFF),
       leaf(0x80000005, 0xFF08FF08, 0xFF280000, 0x20080140, 0x20020140),
       leaf(0x80000006, 0x00000000, 0x42004200, 0x08002140, 0x00000000)},
      0x7},
     PROCESSOR_VENDOR_AMD, 0x16, 0x0, 12, 0, 2, {32768, 2097152, 0, 0}, 1048576},
    {"Ryzen7_1800X",
     {{vendor_leaf(0xD, "AuthenticAMD"), leaf(1, 0x00800F11, 0x00100800, 0x7ED8320B, 0x178BFBFF), leaf7(0x209C01A9),
       leaf(0x80000000, 0x8000001F, 0, 0, 0), leaf(0x80000001, 0x00800F11, 0, 0x35C233FF, 0x2FD3FBFF),
       leaf(0x80000005, 0xFF40FF40, 0xFF40FF40, 0x20080140, 0x40040140),
       leaf(0x80000006, 0x26006400, 0x66006400, 0x02006140, 0x00406140)},
      0x7},
     PROCESSOR_VENDOR_AMD, 0x17, 0x1, 14, 2, 2, {32768, 524288, 8388608, 0}, 4194304},
    // The AMD EPYC (family 0x1A) this suite was written on, under its hypervisor.
    {"EpycZen5Vm",
     {{vendor_leaf(0xD, "AuthenticAMD"), leaf(1, 0x00B00F21, 0xC5FE0800, 0xFED83203, 0x178BFBFF), leaf7(0xF1BB03A9),
       leaf(0x80000000, 0x80000021, 0, 0, 0), leaf(0x80000001, 0x00B00F21, 0x40000000, 0x440001F1, 0x25D3FBFF),
       leaf(0x80000005, 0xFF60FF40, 0xFF60FF40, 0x300C0140, 0x20080140),
       leaf(0x80000006, 0x40802040, 0x60804040, 0x04006140, 0x0FE09140)},
      0xE7},
     PROCESSOR_VENDOR_AMD, 0x1A, 0x2, 16, 2, 2, {49152, 1048576, 532676608, 0}, 266338304},
    {"HygonDhyana",
     {{vendor_leaf(0xD, "HygonGenuine"), leaf(1, 0x00900F01, 0x00100800, 0x7ED8320B, 0x178BFBFF), leaf7(0x009C01A9),
       leaf(0x80000000, 0x8000001F, 0, 0, 0), leaf(0x80000001, 0x00900F01, 0, 0x35C233FF, 0x2FD3FBFF),
       leaf(0x80000005, 0xFF40FF40, 0xFF40FF40, 0x20080140, 0x40040140),
       leaf(0x80000006, 0x26006400, 0x66006400, 0x02006140, 0x00406140)},
      0x7},
     PROCESSOR_VENDOR_OTHER, 0x18, 0x0, 14, 1, 1, {32768, 524288, 8388608, 0}, 4194304},
    {"ViaNano",
     {{vendor_leaf(0xA, "CentaurHauls"), leaf(1, 0x000006FC, 0x00010800, 0x00080201, 0xAFC9FBFF),
       leaf(0x80000000, 0x80000008, 0, 0, 0), leaf(0x80000005, 0, 0, 0x40100140, 0x40100140),
       leaf(0x80000006, 0, 0, 0x04008140, 0)},
      0},
     PROCESSOR_VENDOR_VIA, 0x6, 0xF, 8, 0, 0, {65536, 1048576, 0, 0}, 524288},
    {"ViaC3",
     {{vendor_leaf(1, "VIA VIA VIA "), leaf(1, 0x00000698, 0, 0, 0x0381B93F), leaf(0x80000000, 0x80000006, 0, 0, 0),
       leaf(0x80000005, 0, 0, 0x40040120, 0x40040120), leaf(0x80000006, 0, 0, 0x00404120, 0)},
      0},
     PROCESSOR_VENDOR_VIA, 0x6, 0x9, 4, 0, 0, {65536, 65536, 0, 0}, 32768},
    {"CyrixMII",
     {{vendor_leaf(1, "CyrixInstead"), leaf(1, 0x00000620, 0, 0, 0x0080A135), leaf(0x80000000, 0x80000005, 0, 0, 0),
       leaf(0x80000005, 0, 0, 0x40040120, 0)},
      0},
     PROCESSOR_VENDOR_CYRIX, 0x6, 0x2, 4, 1, 0, {0, 0, 0, 0}, 4194304},
    {"NexGenNx586",
     {{vendor_leaf(1, "NexGenDriven"), leaf(1, 0x00000520, 0, 0, 0x00000003)}, 0},
     PROCESSOR_VENDOR_NEXGEN, 0x5, 0x2, 4, 1, 0, {0, 0, 0, 0}, 4194304},
};

// Both tests below run once for each processor in the table, so a new row is checked in both
// orders of asking without further code.
class ProcessorTest : public ProcessorFactsTest, public ::testing::WithParamInterface<ProcessorCase> {};

TEST_P(ProcessorTest, EveryFactFollowsFromTheRegisters)
{
    const ProcessorCase &c = GetParam();
    emulate_processor(c.processor);
    // Starts at a value that a call failing to write the vendor would leave behind. Family 0
    // serves the same purpose, as no row expects it; a model of 0 is expected by two rows, so
    // there the starting value proves nothing.
    ProcessorVendor vendor = 99;
    std::uint32_t family = 0;
    std::uint32_t model = 0;
    // The return value 0 is expected for all the processors here, including the one whose vendor
    // is reported as PROCESSOR_VENDOR_OTHER.
    EXPECT_EQ(processor_identity(&vendor, &family, &model), 0);
    EXPECT_EQ(vendor, c.vendor);
    EXPECT_EQ(family, c.family);
    EXPECT_EQ(model, c.model);
    EXPECT_EQ(instruction_set_level(), c.level);
    EXPECT_EQ(unaligned_load_rating(), c.unaligned_load);
    EXPECT_EQ(store256_rating(), c.store256);
    // The first of these calls runs cache detection, and the remaining three, as well as the
    // threshold below, can use its record.
    const std::array<std::uint64_t, 4> caches{data_cache_size(1), data_cache_size(2), data_cache_size(3), data_cache_size(4)};
    EXPECT_EQ(caches, c.caches);
    EXPECT_EQ(get_nontemporal_threshold(), c.threshold);
}

// The order the dispatcher uses: threshold first, then the level and ratings.
TEST_P(ProcessorTest, FactsDoNotDependOnTheOrderAsked)
{
    const ProcessorCase &c = GetParam();
    emulate_processor(c.processor);
    // Nothing has been asked of this processor yet, so the threshold has to bring about the cache
    // detection it depends on. A version that relied on an earlier data_cache_size call would pass
    // the test above and fail here.
    EXPECT_EQ(get_nontemporal_threshold(), c.threshold);
    EXPECT_EQ(store256_rating(), c.store256);
    EXPECT_EQ(unaligned_load_rating(), c.unaligned_load);
    // Asked last here and before the ratings in the test above, so neither may rely on the other
    // having been worked out first.
    EXPECT_EQ(instruction_set_level(), c.level);
    // Works out the outermost size from the expected levels: level 3 if it is not zero, else level
    // 2, else level 1. AthlonX2_K8 gives 524288 from level 2, and the two rows without any sizes
    // give 0.
    EXPECT_EQ(data_cache_size(0), c.caches[2] ? c.caches[2] : c.caches[1] ? c.caches[1] : c.caches[0]);
}

// The case names become test names, which lets a single processor be selected with a test filter.
// They must stay unique and free of spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(Published, ProcessorTest, ::testing::ValuesIn(processor_cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
