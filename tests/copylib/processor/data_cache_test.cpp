// Data-cache detection on emulated processors: each method's arithmetic and
// byte order, each vendor's order of methods, and data_cache_size's answers
// and caching.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/processor/data_cache_info.h"
#include "tests/copylib/detect_emulation.h"

namespace {

using Sizes = std::array<std::uint64_t, 4>;  // levels 1 to 4

// Reads the record through cache_level_size, which must not run CPUID itself: Leaf4Test calls this
// before it checks requested_leaves() and still expects nothing beyond leaf 0.
Sizes stored_sizes()
{
    return {cache_level_size(1), cache_level_size(2), cache_level_size(3), cache_level_size(4)};
}

// Goes through data_cache_size, so the first call runs detection if the record is not yet marked
// done, and the later ones are served from the record.
Sizes answered_sizes()
{
    return {data_cache_size(1), data_cache_size(2), data_cache_size(3), data_cache_size(4)};
}

// Leaf-4 subleaf from the cache's geometry, encoded as processors do.
CpuidAnswer leaf4_cache(std::uint32_t subleaf, std::uint32_t type, std::uint32_t level, std::uint32_t ways,
                        std::uint32_t partitions, std::uint32_t line_size, std::uint32_t sets)
{
    // The type fills bits 0 to 4 and the level starts at bit 5, so a level 1 data cache gives 1 |
    // (1 << 5) = 0x21.
    const std::uint32_t eax = type | (level << 5);
    // CPUID holds each count minus one, so an argument of 0 would wrap and spill into the
    // neighbouring fields. For 8 ways, 1 partition and 64-byte lines the result is (7 << 22) | 0 |
    // 63 = 0x01C0003F. The field widths allow at most 1024 ways, 1024 partitions and 4096-byte
    // lines.
    const std::uint32_t ebx = ((ways - 1) << 22) | ((partitions - 1) << 12) | (line_size - 1);
    return cpuid_answer(4, eax, ebx, sets - 1, 0, subleaf);
}

// Cache type codes in leaf 4. Type 0 has no name here because it ends the list of caches instead
// of describing one.
constexpr std::uint32_t data = 1, instruction = 2, unified = 3;

// --- detect_cache_leaf4 -----------------------------------------------------------

struct Leaf4Case {
    // Becomes part of the GoogleTest name, so it must be unique within the table and hold nothing
    // but letters, digits and underscores.
    const char *name;
    std::uint32_t highest_leaf;
    std::vector<CpuidAnswer> subleaves;
    Sizes sizes;
    // The method's return value, which depends on level 1 reaching 1024 bytes. A method that
    // returns false may still have stored sizes, so this is checked apart from them.
    bool succeeds;
};

// The three data and unified entries come to 8 * 64 * 64 = 32768, 4 * 1024 * 64 = 262144 and 16 *
// 8192 * 64 = 8388608 bytes. The instruction cache has the same size as the level 1 data cache, so
// it is InstructionCacheAloneFails that shows it being skipped. This vector must stay above the
// tables that copy it, since initialization here runs from top to bottom.
const std::vector<CpuidAnswer> typical_leaf4{
    leaf4_cache(0, data, 1, 8, 1, 64, 64),
    leaf4_cache(1, instruction, 1, 8, 1, 64, 64),
    leaf4_cache(2, unified, 2, 4, 1, 64, 1024),
    leaf4_cache(3, unified, 3, 16, 1, 64, 8192),
};

// The expected size is ways * partitions * sets, kept to 32 bits, then multiplied by the line size
// in 64 bits. Entries are taken in subleaf order and a later one replaces an earlier one of the
// same stored level. In LevelsAboveFourStoredAsFour, level 5 gives 16 * 64 = 1024 and level 7 then
// gives 32 * 64 = 2048, so level 4 ends as 2048.
const Leaf4Case leaf4_cases[] = {
    {"DataInstructionUnifiedCaches", 0xD, typical_leaf4, {32768, 262144, 8388608, 0}, true},
    {"HighestLeafBelowFourFails", 3, typical_leaf4, {0, 0, 0, 0}, false},
    {"HighestLeafFourIsEnough", 4, typical_leaf4, {32768, 262144, 8388608, 0}, true},
    {"InstructionCacheAloneFails", 0xD, {leaf4_cache(0, instruction, 1, 8, 1, 64, 64)}, {0, 0, 0, 0}, false},
    {"StopsAtTypeZero",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), cpuid_answer(4, 0, 0, 0, 0, 1), leaf4_cache(2, unified, 2, 4, 1, 64, 1024)},
     {32768, 0, 0, 0},
     true},
    {"TypeZeroWithLevelBitsStillStops",
     0xD,
     {cpuid_answer(4, 2u << 5, 0x01C0003F, 63, 0, 0), leaf4_cache(1, data, 1, 8, 1, 64, 64)},
     {0, 0, 0, 0},
     false},
    // Types other than 2 count as data caches, reserved ones included.
    {"ReservedTypesCountAsData",
     0xD,
     {leaf4_cache(0, 4, 1, 8, 1, 64, 64), leaf4_cache(1, 31, 2, 4, 1, 64, 1024)},
     {32768, 262144, 0, 0},
     true},
    {"LaterSubleafOfSameLevelWins",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, data, 1, 12, 1, 64, 64)},
     {49152, 0, 0, 0},
     true},
    {"LevelsAboveFourStoredAsFour",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 5, 1, 1, 64, 16), leaf4_cache(2, unified, 7, 1, 1, 64, 32)},
     {32768, 0, 0, 2048},
     true},
    {"LevelSixStoredAsFour",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 6, 2, 1, 64, 16)},
     {32768, 0, 0, 2048},
     true},
    {"LevelZeroEntryIgnored",
     0xD,
     {leaf4_cache(0, unified, 0, 16, 1, 64, 8192), leaf4_cache(1, data, 1, 8, 1, 64, 64)},
     {32768, 0, 0, 0},
     true},
    {"PartitionsMultiply", 0xD, {leaf4_cache(0, data, 1, 8, 2, 64, 64)}, {65536, 0, 0, 0}, true},
    // 1024 ways x 1024 partitions x 4096 sets is 2^32: the 32-bit product wraps to 0.
    {"WaysPartitionsSetsProductWrapsToZero",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 2, 1024, 1024, 64, 4096)},
     {32768, 0, 0, 0},
     true},
    // 4097 sets: the product wraps to 2^20, and only then is the line size multiplied.
    {"ProductWrapsBeforeLineSize",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 2, 1024, 1024, 64, 4097)},
     {32768, 67108864, 0, 0},
     true},
    // ECX of 0xFFFFFFFF: sets + 1 wraps to 0.
    {"SetsWrapToZero",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), cpuid_answer(4, unified | (3u << 5), 0x03C0003F, 0xFFFFFFFF, 0, 1)},
     {32768, 0, 0, 0},
     true},
    // The line size is multiplied in 64 bits: 2^22 lines of 4096 bytes is 2^34.
    {"LineSizeMultipliedIn64Bits",
     0xD,
     {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 3, 1024, 1, 4096, 4096)},
     {32768, 0, 17179869184ull, 0},
     true},
    {"AllFieldsMaximal",
     0xD,
     {cpuid_answer(4, 0x3F, 0xFFFFFFFF, 0xFFFFFFFE, 0, 0)},
     // level 1, type 31; 2^32 - 1 sets x 2^20 ways and partitions wraps to 2^32 - 2^20.
     {(std::uint64_t{0xFFF00000} * 4096), 0, 0, 0},
     true},
    {"Level1Of1023BytesFails", 0xD, {leaf4_cache(0, data, 1, 1, 1, 1023, 1)}, {1023, 0, 0, 0}, false},
    {"Level1Of1024BytesSucceeds", 0xD, {leaf4_cache(0, data, 1, 1, 1, 1024, 1)}, {1024, 0, 0, 0}, true},
};

class Leaf4Test : public ProcessorFactsTest, public ::testing::WithParamInterface<Leaf4Case> {};

TEST_P(Leaf4Test, SizesFromCacheParameters)
{
    const Leaf4Case &c = GetParam();
    // Leaf 0 carries the highest leaf the method may ask for. The case's subleaves are added even
    // when that limit is below 4, so a refusal has to come from the method's own check and not
    // from absent data.
    EmulatedProcessor processor{{vendor_leaf(c.highest_leaf, "GenuineIntel")}, 0};
    processor.cpuid.insert(processor.cpuid.end(), c.subleaves.begin(), c.subleaves.end());
    emulate_processor(processor);
    EXPECT_EQ(detect_cache_leaf4(), c.succeeds);
    EXPECT_EQ(stored_sizes(), c.sizes);
    // With a limit below 4 the method must stop after reading leaf 0, without executing leaf 4 at
    // all.
    if (c.highest_leaf < 4) {
        EXPECT_EQ(requested_leaves(), (std::vector<std::uint32_t>{0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Method, Leaf4Test, ::testing::ValuesIn(leaf4_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The fifth request, subleaf 4, has no entry in typical_leaf4. It is expected to read as type 0
// and end the loop, so four listed caches cost five executions of leaf 4.
TEST_F(ProcessorFactsTest, Leaf4AsksSubleavesInOrderUpToTypeZero)
{
    EmulatedProcessor processor{{vendor_leaf(0xD, "GenuineIntel")}, 0};
    processor.cpuid.insert(processor.cpuid.end(), typical_leaf4.begin(), typical_leaf4.end());
    emulate_processor(processor);
    detect_cache_leaf4();
    const std::vector<CpuidRequest> expected{{0, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};
    EXPECT_EQ(emulated_cpuid_requests(), expected);
}

TEST_F(ProcessorFactsTest, Leaf4LoopStopsAfter256Subleaves)
{
    EmulatedProcessor processor{{vendor_leaf(0xD, "GenuineIntel")}, 0};
    // None of the 300 entries has type 0, so the loop can end only at its own limit. Subleaf n
    // describes n + 1 sets of one 64-byte line, which gives each entry a different size and lets
    // the stored value tell which one was read last.
    for (std::uint32_t subleaf = 0; subleaf < 300; ++subleaf)
        processor.cpuid.push_back(leaf4_cache(subleaf, data, 1, 1, 1, 64, subleaf + 1));
    emulate_processor(processor);
    EXPECT_TRUE(detect_cache_leaf4());
    EXPECT_EQ(emulated_cpuid_count(4), 256u);
    EXPECT_EQ(emulated_cpuid_requests().back(), (CpuidRequest{4, 255}));
    EXPECT_EQ(cache_level_size(1), 256u * 64);  // the last one asked, subleaf 255
}

// A method writes just the levels it finds. Levels 3 and 4 hold odd marker values beforehand and
// must keep them, while level 2 stays at the zero it started with. The vendor orders that run
// several methods depend on this, as sizes left by a failed method can survive into the final
// answer.
TEST_F(ProcessorFactsTest, MethodsLeaveLevelsTheyDoNotDetermine)
{
    set_cache_level_size(4, 12345);
    set_cache_level_size(3, 777);
    emulate_processor({{vendor_leaf(0xD, "GenuineIntel"), leaf4_cache(0, data, 1, 8, 1, 64, 64)}, 0});
    EXPECT_TRUE(detect_cache_leaf4());
    EXPECT_EQ(stored_sizes(), (Sizes{32768, 0, 777, 12345}));
}

// --- detect_cache_leaf2 ---------------------------------------------------------------

struct Leaf2Case {
    const char *name;
    std::uint32_t highest_leaf;
    // Registers in the order EAX, EBX, ECX, EDX. The descriptor bytes are looked up in that order
    // too, from the low byte to the high byte of each register.
    CpuidRegisters leaf2;
    Sizes sizes;
    bool succeeds;
};

// Here the first descriptor found for a level wins, the reverse of leaf 4, where the last one
// does. In EaxBeatsEdxForTheSameLevel, 0x43 in EAX sets level 2 to 524288, and 0x7D in EDX, worth
// 2097152, comes too late. The result is still false because no byte named a level 1 cache.
const Leaf2Case leaf2_cases[] = {
    {"L1InEaxL2InEdx", 2, {0x00002C01, 0, 0, 0x7D000000}, {32768, 2097152, 0, 0}, true},
    {"EaxBeatsEdxForTheSameLevel", 2, {0x00004301, 0, 0, 0x7D000000}, {0, 524288, 0, 0}, false},
    {"OnlyNullAndFfBytes", 2, {0xFF00FF01, 0xFFFFFFFF, 0x00000000, 0x00FF00FF}, {0, 0, 0, 0}, false},
    {"HighestLeafBelowTwoFails", 1, {0x00002C01, 0, 0, 0x7D000000}, {0, 0, 0, 0}, false},
    // Position 0 is the iteration count and is never looked up.
    {"IterationCountByteIgnored", 2, {0x0000002C, 0, 0, 0}, {0, 0, 0, 0}, false},
    {"IterationCountOfTwoStillOneExecution", 2, {0x00002C02, 0, 0, 0}, {32768, 0, 0, 0}, true},
    // Bit 31 of a register is not examined.
    {"Bit31SetStillRead", 2, {0x80002C01, 0x8000007D, 0, 0}, {32768, 2097152, 0, 0}, true},
    {"EbxBeatsEcx", 2, {0x00000001, 0x00000044, 0x00000049, 0}, {0, 1048576, 0, 0}, false},
    {"EcxBeatsEdx", 2, {0x00000001, 0, 0x00000078, 0x00000045}, {0, 1048576, 0, 0}, false},
    {"LowerByteWinsWithinRegister", 2, {0x00000001, 0x00004944, 0, 0}, {0, 1048576, 0, 0}, false},
    {"EaxBytesBeatEbx", 2, {0x0D0C0A01, 0x00000066, 0, 0}, {8192, 0, 0, 0}, true},
    {"AllThreeLevels", 2, {0x00000001, 0, 0x000000EC, 0x3E0D0000}, {16384, 524288, 25165824, 0}, true},
    // Core 2 Duo (Conroe): 0x2C is a 32 KiB L1 data cache, 0x49 a 4 MiB L2;
    // the TLB and instruction-cache bytes match nothing.
    {"Core2Conroe", 0xA, {0x05B0B101, 0x005657F0, 0x00000000, 0x2CB43049}, {32768, 4194304, 0, 0}, true},
    // Pentium 4 (Northwood): 0x66 an 8 KiB L1 data cache, 0x7B a 512 KiB L2.
    {"Pentium4Northwood", 2, {0x665B5001, 0x00000000, 0x00000000, 0x007B7040}, {8192, 524288, 0, 0}, true},
    // Later processors answer 0xFF: "use leaf 4".
    {"UseLeaf4Marker", 0x16, {0x00FEFF01, 0x000000F0, 0, 0}, {0, 0, 0, 0}, false},
};

class Leaf2Test : public ProcessorFactsTest, public ::testing::WithParamInterface<Leaf2Case> {};

TEST_P(Leaf2Test, SizesFromDescriptorBytes)
{
    const Leaf2Case &c = GetParam();
    emulate_processor({{vendor_leaf(c.highest_leaf, "GenuineIntel"), {2, 0, c.leaf2}}, 0});
    EXPECT_EQ(detect_cache_leaf2(), c.succeeds);
    EXPECT_EQ(stored_sizes(), c.sizes);
    // Leaf 2 is executed once whatever its low byte says, and not at all when leaf 0 reports a
    // highest leaf below 2.
    const std::vector<CpuidRequest> executed{{0, 0}, {2, 0}};
    const std::vector<CpuidRequest> refused{{0, 0}};
    EXPECT_EQ(emulated_cpuid_requests(), c.highest_leaf < 2 ? refused : executed);
}

INSTANTIATE_TEST_SUITE_P(Method, Leaf2Test, ::testing::ValuesIn(leaf2_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct DescriptorSize {
    std::uint8_t descriptor;
    // Must be from 1 to 3 here: the descriptor test uses level - 1 as an index into Sizes.
    unsigned level;
    std::uint64_t size;
};

// The table as the processor manuals list it: descriptor, level, bytes.
const DescriptorSize published_descriptors[] = {
    {0x0A, 1, 8192},     {0x0C, 1, 16384},    {0x0D, 1, 16384},    {0x21, 2, 262144},   {0x22, 3, 524288},
    {0x23, 3, 1048576},  {0x25, 3, 2097152},  {0x29, 3, 4194304},  {0x2C, 1, 32768},    {0x39, 2, 131072},
    {0x3A, 2, 196608},   {0x3B, 2, 131072},   {0x3C, 2, 262144},   {0x3D, 2, 393216},   {0x3E, 2, 524288},
    {0x41, 2, 131072},   {0x42, 2, 262144},   {0x43, 2, 524288},   {0x44, 2, 1048576},  {0x45, 2, 2097152},
    {0x46, 3, 4194304},  {0x47, 3, 8388608},  {0x48, 2, 3145728},  {0x49, 2, 4194304},  {0x4A, 3, 6291456},
    {0x4B, 3, 8388608},  {0x4C, 3, 12582912}, {0x4D, 3, 16777216}, {0x4E, 2, 6291456},  {0x60, 1, 16384},
    {0x66, 1, 8192},     {0x67, 1, 16384},    {0x68, 1, 32768},    {0x78, 2, 1048576},  {0x79, 2, 131072},
    {0x7A, 2, 262144},   {0x7B, 2, 524288},   {0x7C, 2, 1048576},  {0x7D, 2, 2097152},  {0x7F, 2, 524288},
    {0x82, 2, 262144},   {0x83, 2, 524288},   {0x84, 2, 1048576},  {0x85, 2, 2097152},  {0x86, 2, 524288},
    {0x87, 2, 1048576},  {0xD0, 3, 524288},   {0xD1, 3, 1048576},  {0xD2, 3, 2097152},  {0xD6, 3, 1048576},
    {0xD7, 3, 2097152},  {0xD8, 3, 4194304},  {0xDC, 3, 1572864},  {0xDD, 3, 3145728},  {0xDE, 3, 6291456},
    {0xE2, 3, 2097152},  {0xE3, 3, 4194304},  {0xE4, 3, 8388608},  {0xEA, 3, 12582912}, {0xEB, 3, 18874368},
    {0xEC, 3, 25165824},
};

// Returns a pointer into the static table, or null for a byte that names no data cache, such as
// 0x00 or 0xFF. The parameter is wider than a byte to match the caller's loop counter.
const DescriptorSize *published_entry(unsigned byte)
{
    for (const DescriptorSize &entry : published_descriptors)
        if (entry.descriptor == byte) return &entry;
    return nullptr;
}

TEST_F(ProcessorFactsTest, EveryDescriptorByteNamesItsPublishedCacheOrNothing)
{
    // Guards against a row being added or dropped by accident; a deliberate change to the table
    // has to change this count as well.
    ASSERT_EQ(std::size(published_descriptors), 61u);
    // The counter is unsigned and not std::uint8_t, because an 8-bit counter would wrap from 255
    // to 0 and the loop would never end.
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Needed on each pass because the method leaves levels it does not find untouched. Without
        // it, the 8192 stored for 0x0A would still be in level 1 when 0x0B, which names nothing,
        // is checked.
        reset_copylib_state();
        // In EDX bits 8-15, a position that is always looked up.
        emulate_processor({{vendor_leaf(2, "GenuineIntel"), {2, 0, {0x00000001, 0, 0, byte << 8}}}, 0});
        // The return value is ignored: it is true only for descriptors of a level 1 cache, while
        // this test is about what gets stored.
        detect_cache_leaf2();
        Sizes expected{};
        if (const DescriptorSize *entry = published_entry(byte)) expected[entry->level - 1] = entry->size;
        EXPECT_EQ(stored_sizes(), expected) << "descriptor 0x" << std::hex << byte;
    }
}

// --- detect_cache_extended ----------------------------------------------------------

struct ExtendedCase {
    const char *name;
    std::uint32_t highest_extended_leaf;
    std::uint32_t leaf5_ecx;
    std::uint32_t leaf6_ecx;
    std::uint32_t leaf6_edx;
    Sizes sizes;
    bool succeeds;
};

// In EpycZen5Vm, 0x30 is 48 KiB or 49152 bytes, 0x0400 is 1024 KiB or 1048576 bytes, and
// 0x0FE09140 >> 18 is 1016 units, or 532676608 bytes. The method needs a highest extended leaf of
// at least 0x80000006; one less and nothing is stored.
const ExtendedCase extended_cases[] = {
    {"KiBFieldsAndHalfMiBUnits", 0x8000001F, 64u << 24, 512u << 16, 32u << 18, {65536, 524288, 16777216, 0}, true},
    {"LowFieldsIgnored", 0x8000001F, (64u << 24) | 0xFFFFFF, (512u << 16) | 0xFFFF, (32u << 18) | 0x3FFFF,
     {65536, 524288, 16777216, 0}, true},
    // 0x3FFF units of 512 KiB exceed 32 bits.
    {"LargestFields", 0x80000006, 0xFF000000, 0xFFFF0000, 0xFFFFFFFF, {261120, 67107840, 8589410304ull, 0}, true},
    {"HighestLeaf80000005Fails", 0x80000005, 64u << 24, 512u << 16, 32u << 18, {0, 0, 0, 0}, false},
    {"NoExtendedLeavesFails", 0, 64u << 24, 512u << 16, 32u << 18, {0, 0, 0, 0}, false},
    {"Level1ZeroFailsAfterWritingAll", 0x80000008, 0, 512u << 16, 32u << 18, {0, 524288, 16777216, 0}, false},
    {"Level1OneKiBSucceeds", 0x80000008, 1u << 24, 0, 0, {1024, 0, 0, 0}, true},
    // Ryzen 7 1800X: 32 KiB L1 data, 512 KiB L2, 8 MiB L3 (per core complex).
    {"Ryzen1800X", 0x8000001F, 0x20080140, 0x02006140, 0x00406140, {32768, 524288, 8388608, 0}, true},
    // This machine's AMD EPYC (family 0x1A) under its hypervisor.
    {"EpycZen5Vm", 0x80000021, 0x300C0140, 0x04006140, 0x0FE09140, {49152, 1048576, 532676608, 0}, true},
};

class ExtendedTest : public ProcessorFactsTest, public ::testing::WithParamInterface<ExtendedCase> {};

TEST_P(ExtendedTest, SizesFromExtendedLeaves)
{
    const ExtendedCase &c = GetParam();
    // No leaf 0 is supplied, since this method takes its limit from leaf 0x80000000.
    emulate_processor({{cpuid_answer(0x80000000, c.highest_extended_leaf, 0, 0, 0),
                        cpuid_answer(0x80000005, 0, 0, c.leaf5_ecx, 0), cpuid_answer(0x80000006, 0, 0, c.leaf6_ecx, c.leaf6_edx)},
                       0});
    EXPECT_EQ(detect_cache_extended(), c.succeeds);
    EXPECT_EQ(stored_sizes(), c.sizes);
}

INSTANTIATE_TEST_SUITE_P(Method, ExtendedTest, ::testing::ValuesIn(extended_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessorFactsTest, ExtendedMethodWritesZerosButNeverLevel4)
{
    // All four levels start with the same marker, so a level that was written with zero can be
    // told from one that was not written.
    for (unsigned level = 1; level <= 4; ++level) set_cache_level_size(level, 999999);
    // Leaves 0x80000005 and 0x80000006 are allowed by the limit but not listed, and are expected
    // to read as zeros.
    emulate_processor({{cpuid_answer(0x80000000, 0x80000006, 0, 0, 0)}, 0});
    EXPECT_FALSE(detect_cache_extended());
    EXPECT_EQ(stored_sizes(), (Sizes{0, 0, 0, 999999}));
}

// --- Vendor order of methods ----------------------------------------------------------

// Every leaf any method asks for, each giving distinct sizes, so that the
// sizes found show which methods ran.
struct MethodAnswers {
    std::vector<CpuidAnswer> leaf4;
    CpuidRegisters leaf2;
    std::uint32_t highest_extended;
    std::uint32_t leaf5_ecx, leaf6_ecx, leaf6_edx;
};

// The vendor parameter is a reference to 13 characters, so a string literal that is not exactly 12
// characters plus its terminator does not compile. Leaves are listed whatever highest_leaf and
// highest_extended say, which leaves it to each method to respect those limits.
EmulatedProcessor processor_with(const char (&vendor)[13], std::uint32_t highest_leaf, const MethodAnswers &m)
{
    EmulatedProcessor p{{vendor_leaf(highest_leaf, vendor), leaf1(0, 0), {2, 0, m.leaf2},
                         cpuid_answer(0x80000000, m.highest_extended, 0, 0, 0), cpuid_answer(0x80000005, 0, 0, m.leaf5_ecx, 0),
                         cpuid_answer(0x80000006, 0, 0, m.leaf6_ecx, m.leaf6_edx)},
                        0};
    p.cpuid.insert(p.cpuid.end(), m.leaf4.begin(), m.leaf4.end());
    return p;
}

// leaf 4: 32 KiB / 256 KiB / 8 MiB; leaf 2: 16 KiB (0x0D) / 1 MiB (0x78);
// extended: 64 KiB / 512 KiB / 16 MiB.
const MethodAnswers all_methods_work{typical_leaf4, {0x00000D01, 0, 0, 0x00000078}, 0x8000001F, 64u << 24, 512u << 16, 32u << 18};
// These three must be kept in step with all_methods_work. Levels 1 and 2 differ between all of
// them, so the stored sizes alone identify the method that supplied them.
const Sizes leaf4_sizes{32768, 262144, 8388608, 0};
const Sizes leaf2_sizes{16384, 1048576, 0, 0};
const Sizes extended_sizes{65536, 524288, 16777216, 0};

// Leaves 0 and 1 are asked before any method runs, to learn the vendor. The methods then read leaf
// 0 again for their own limit, which is why 0 turns up repeatedly in the expected lists.
const std::vector<std::uint32_t> identity_leaves{0, 1};
// Takes the first list by value and appends to that copy, so identity_leaves stays unchanged for
// the next case.
std::vector<std::uint32_t> then(std::vector<std::uint32_t> first, std::initializer_list<std::uint32_t> rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

struct VendorOrderCase {
    const char *name;
    char vendor[13];
    std::uint32_t highest_leaf;
    MethodAnswers answers;
    Sizes sizes;
    std::vector<std::uint32_t> leaves;
};

// Leaf 4 stores levels 2 and 3 here but fails for want of level 1, so its partial result is in the
// record when the next method runs.
const MethodAnswers leaf4_level1_missing{{leaf4_cache(0, unified, 2, 4, 1, 64, 1024), leaf4_cache(1, unified, 3, 16, 1, 64, 8192)},
                                         {0x00000D01, 0, 0, 0x00000078}, 0x8000001F, 64u << 24, 512u << 16, 32u << 18};
const MethodAnswers nothing_but_leaf2{{}, {0x00000D01, 0, 0, 0x00000078}, 0x80000004, 64u << 24, 512u << 16, 32u << 18};
// Traced for a vendor that tries all three methods: leaf 4 stores {0, 262144, 8388608, 16777216}
// and fails, the extended leaves turn that into {0, 524288, 0, 16777216} and fail, and leaf 2 adds
// 16384 for level 1.
const MethodAnswers extended_without_level1{{leaf4_cache(0, unified, 2, 4, 1, 64, 1024), leaf4_cache(1, unified, 3, 16, 1, 64, 8192),
                                             leaf4_cache(2, unified, 4, 16, 1, 64, 16384)},
                                            {0x00000D01, 0, 0, 0}, 0x8000001F, 0, 512u << 16, 0};
// The extended leaves succeed on level 1 alone and write zeros over levels 2 and 3. The 262144
// that leaf 4 found for level 2 is lost, while its level 4 remains.
const MethodAnswers extended_level1_only{{leaf4_cache(0, unified, 2, 4, 1, 64, 1024), leaf4_cache(1, unified, 4, 16, 1, 64, 16384)},
                                         {0x00000D01, 0, 0, 0}, 0x8000001F, 64u << 24, 0, 0};
// Each method fails for its own reason: no leaf 4 entries, no known descriptor byte, and an
// extended limit one below the leaf that is needed.
const MethodAnswers none_work{{}, {0x0000FF01, 0, 0, 0}, 0x80000005, 64u << 24, 512u << 16, 32u << 18};

// One read of leaf 0 for the limit, then subleaves 0 to 4 of leaf 4, the last of which ends the
// list.
const std::initializer_list<std::uint32_t> leaf4_run{0, 4, 4, 4, 4, 4};
// Three orders are covered: leaf 4 then leaf 2 for Intel; the extended leaves alone for AMD,
// Centaur and VIA; and leaf 4, extended, leaf 2 for the others. The first method to succeed ends
// the search. Nothing is cleared between methods, so in IntelLeaf4WritesKeptWhenLeaf2AddsLevel1
// the 8388608 from leaf 4 stays beside the two levels leaf 2 writes.
const VendorOrderCase vendor_order_cases[] = {
    {"IntelLeaf4Suffices", "GenuineIntel", 0xD, all_methods_work, leaf4_sizes, then(identity_leaves, leaf4_run)},
    {"IntelFallsBackToLeaf2", "GenuineIntel", 2, all_methods_work, leaf2_sizes, then(identity_leaves, {0, 0, 2})},
    {"IntelNeverAsksExtendedLeaves", "GenuineIntel", 0xD, nothing_but_leaf2, leaf2_sizes,
     then(identity_leaves, {0, 4, 0, 2})},
    {"IntelLeaf4WritesKeptWhenLeaf2AddsLevel1", "GenuineIntel", 0xD, leaf4_level1_missing, {16384, 1048576, 8388608, 0},
     then(identity_leaves, {0, 4, 4, 4, 0, 2})},
    {"AmdExtendedAlone", "AuthenticAMD", 0xD, all_methods_work, extended_sizes, then(identity_leaves, {0x80000000, 0x80000005, 0x80000006})},
    {"AmdFailingExtendedTriesNothingElse", "AuthenticAMD", 0xD, none_work, {0, 0, 0, 0}, then(identity_leaves, {0x80000000})},
    {"AmdLevel1ZeroKeepsOtherLevels", "AuthenticAMD", 0xD, extended_without_level1, {0, 524288, 0, 0},
     then(identity_leaves, {0x80000000, 0x80000005, 0x80000006})},
    {"CentaurExtendedAlone", "CentaurHauls", 0xD, all_methods_work, extended_sizes, then(identity_leaves, {0x80000000, 0x80000005, 0x80000006})},
    {"ViaExtendedAlone", "VIA VIA VIA ", 0xD, all_methods_work, extended_sizes, then(identity_leaves, {0x80000000, 0x80000005, 0x80000006})},
    {"OtherLeaf4Suffices", "HygonGenuine", 0xD, all_methods_work, leaf4_sizes, then(identity_leaves, leaf4_run)},
    // Leaf 4 fails with levels 2 and 3 stored; the extended leaves overwrite
    // levels 1 to 3 and succeed.
    {"OtherExtendedOverwritesLeaf4", "HygonGenuine", 0xD, leaf4_level1_missing, extended_sizes,
     then(identity_leaves, {0, 4, 4, 4, 0x80000000, 0x80000005, 0x80000006})},
    // Extended overwrites levels 1 to 3 with zeros where it has none, leaves
    // level 4, and fails; leaf 2 then overwrites the levels its bytes name.
    {"OtherAllThreeMethods", "HygonGenuine", 0xD, extended_without_level1, {16384, 524288, 0, 16777216},
     then(identity_leaves, {0, 4, 4, 4, 4, 0x80000000, 0x80000005, 0x80000006, 0, 2})},
    {"OtherExtendedZerosOverwriteLeaf4", "HygonGenuine", 0xD, extended_level1_only, {65536, 0, 0, 16777216},
     then(identity_leaves, {0, 4, 4, 4, 0x80000000, 0x80000005, 0x80000006})},
    {"OtherNoMethodWorks", "HygonGenuine", 1, none_work, {0, 0, 0, 0}, then(identity_leaves, {0, 0x80000000, 0})},
    {"CyrixSameOrderAsOther", "CyrixInstead", 0xD, leaf4_level1_missing, extended_sizes,
     then(identity_leaves, {0, 4, 4, 4, 0x80000000, 0x80000005, 0x80000006})},
    {"NexGenSameOrderAsOther", "NexGenDriven", 2, nothing_but_leaf2, leaf2_sizes, then(identity_leaves, {0, 0x80000000, 0, 2})},
};

class VendorOrderTest : public ProcessorFactsTest, public ::testing::WithParamInterface<VendorOrderCase> {};

TEST_P(VendorOrderTest, MethodsRunInTheVendorsOrder)
{
    const VendorOrderCase &c = GetParam();
    emulate_processor(processor_with(c.vendor, c.highest_leaf, c.answers));
    // Called for its side effect: this first question runs the whole detection and fills all the
    // levels, whichever level is asked for.
    data_cache_size(1);
    EXPECT_EQ(requested_leaves(), c.leaves);
    EXPECT_EQ(stored_sizes(), c.sizes);
    EXPECT_EQ(answered_sizes(), c.sizes);
}

INSTANTIATE_TEST_SUITE_P(Detection, VendorOrderTest, ::testing::ValuesIn(vendor_order_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- data_cache_size -------------------------------------------------------------------

struct OutermostCase {
    const char *name;
    std::vector<CpuidAnswer> leaf4;
    std::uint64_t outermost;
};

// Level 0 asks for the outermost cache among levels 3, 2 and 1, skipping those that are zero. In
// Level4NeverAnswers, 16 * 65536 * 64 = 67108864 bytes are described for level 4, yet the answer
// is the 32768 of level 1.
const OutermostCase outermost_cases[] = {
    {"Level3", typical_leaf4, 8388608},
    {"Level2WithoutLevel3", {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 2, 4, 1, 64, 1024)}, 262144},
    {"Level1Only", {leaf4_cache(0, data, 1, 8, 1, 64, 64)}, 32768},
    {"Level3WithoutLevel2", {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 3, 16, 1, 64, 8192)}, 8388608},
    {"Level4NeverAnswers", {leaf4_cache(0, data, 1, 8, 1, 64, 64), leaf4_cache(1, unified, 4, 16, 1, 64, 65536)}, 32768},
    {"Level4Only", {leaf4_cache(0, unified, 4, 16, 1, 64, 65536)}, 0},
    {"Nothing", {}, 0},
};

class OutermostTest : public ProcessorFactsTest, public ::testing::WithParamInterface<OutermostCase> {};

TEST_P(OutermostTest, LevelZeroAnswersLevel3Else2Else1)
{
    EmulatedProcessor processor{{vendor_leaf(0xD, "GenuineIntel")}, 0};
    processor.cpuid.insert(processor.cpuid.end(), GetParam().leaf4.begin(), GetParam().leaf4.end());
    emulate_processor(processor);
    EXPECT_EQ(data_cache_size(0), GetParam().outermost);
}

INSTANTIATE_TEST_SUITE_P(Levels, OutermostTest, ::testing::ValuesIn(outermost_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProcessorFactsTest, LevelsAbove4AnswerZeroAndLeaveDetectionUndone)
{
    emulate_processor(processor_with("GenuineIntel", 0xD, all_methods_work));
    // 5 is the first level out of range. The two large values would be negative as signed numbers,
    // so they would expose a signed comparison.
    for (std::uint32_t level : {5u, 6u, 0x80000000u, 0xFFFFFFFFu}) {
        // Empties the request list so that each pass sees just its own detection run.
        clear_emulated_requests();
        EXPECT_EQ(data_cache_size(level), 0u) << level;
        EXPECT_NE(data_cache_info.done.load(), 1u);
        // Detected again each time.
        EXPECT_EQ(requested_leaves(), then(identity_leaves, leaf4_run)) << level;
    }
    EXPECT_EQ(stored_sizes(), leaf4_sizes);
}

TEST_F(ProcessorFactsTest, AnswersComeFromTheRecordOnceDone)
{
    emulate_processor(processor_with("GenuineIntel", 0xD, all_methods_work));
    EXPECT_EQ(data_cache_info.done.load(), 0u);
    ASSERT_EQ(data_cache_size(3), 8388608u);
    EXPECT_EQ(data_cache_info.done.load(), 1u);

    // A change of processor does not reset the record. The new one would answer 16777216 for level
    // 3, so getting 8388608 shows that the record was used.
    emulate_processor(processor_with("AuthenticAMD", 0xD, all_methods_work));
    EXPECT_EQ(answered_sizes(), leaf4_sizes);
    EXPECT_EQ(data_cache_size(0), 8388608u);
    // Once detection is done, an out-of-range level is answered without detecting again, unlike
    // before it is done.
    EXPECT_EQ(data_cache_size(7), 0u);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

TEST_F(ProcessorFactsTest, AmdWithoutLevel1StillAnswersOutermost)
{
    emulate_processor(processor_with("AuthenticAMD", 0xD, extended_without_level1));
    EXPECT_EQ(data_cache_size(0), 524288u);
    emulate_processor(processor_with("AuthenticAMD", 0xD, {{}, {}, 0x80000008, 0, 512u << 16, 32u << 18}));
    // Without this reset the second processor would never be asked and the answer would stay
    // 524288. The emulated processor itself survives the reset.
    reset_copylib_state();
    EXPECT_EQ(data_cache_size(0), 16777216u);
    EXPECT_EQ(data_cache_size(1), 0u);
}

TEST_F(ProcessorFactsTest, FailedDetectionIsDoneToo)
{
    emulate_processor(processor_with("AuthenticAMD", 0xD, none_work));
    // Zero is a final answer too. The working processor installed next must not be consulted, so
    // failure is not retried.
    ASSERT_EQ(data_cache_size(0), 0u);
    emulate_processor(processor_with("AuthenticAMD", 0xD, all_methods_work));
    EXPECT_EQ(data_cache_size(0), 0u);
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

TEST_F(ProcessorFactsTest, DoneFlagOtherThanOneMeansNotDone)
{
    emulate_processor(processor_with("GenuineIntel", 0xD, all_methods_work));
    // Just the value 1 counts as done. With 2 stored, detection runs in full, four caches and the
    // end marker making five reads of leaf 4, and then replaces the 2 with 1.
    data_cache_info.done.store(2);
    EXPECT_EQ(data_cache_size(1), 32768u);
    EXPECT_EQ(emulated_cpuid_count(4), 5u);
    EXPECT_EQ(data_cache_info.done.load(), 1u);
}

} // namespace
