// The facts on the processor running the tests, with the machine's own CPUID
// and XGETBV, against what the kernel reports in /proc/cpuinfo and sysfs.
//
// The kernel reads the same CPUID, but its flags are its own view: it may hide
// a flag (some hypervisors' guests list no "abm" though CPUID reports LZCNT),
// and it lists AVX and AVX-512 only when it saves their register state. So a
// flag that is present proves its test passes; a missing flag proves nothing
// except for the flags checked in both directions below.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/testing/testing_emulated_processor.h"
#include "copylib/testing/testing_reset.h"

namespace {

struct CpuInfo {
    std::string vendor_id;
    std::uint32_t family = 0;
    std::uint32_t model = 0;
    std::uint64_t cache_size_kib = 0;  // 0 if not listed
    std::set<std::string> flags;
};

// The first processor's block of /proc/cpuinfo.
bool read_cpuinfo(CpuInfo &info)
{
    std::ifstream file("/proc/cpuinfo");
    if (!file) return false;
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(file, line) && !line.empty();) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        const auto value_start = line.find_first_not_of(' ', colon + 1);
        fields[key] = value_start == std::string::npos ? "" : line.substr(value_start);
    }
    if (!fields.count("vendor_id") || !fields.count("cpu family") || !fields.count("model") || !fields.count("flags"))
        return false;
    info.vendor_id = fields["vendor_id"];
    info.family = static_cast<std::uint32_t>(std::stoul(fields["cpu family"]));
    info.model = static_cast<std::uint32_t>(std::stoul(fields["model"]));
    if (fields.count("cache size")) info.cache_size_kib = std::stoull(fields["cache size"]);  // "1024 KB"
    std::istringstream flags(fields["flags"]);
    for (std::string flag; flags >> flag;) info.flags.insert(flag);
    return true;
}

ProcessorVendor vendor_of(const std::string &vendor_id)
{
    if (vendor_id == "GenuineIntel") return PROCESSOR_VENDOR_INTEL;
    if (vendor_id == "AuthenticAMD") return PROCESSOR_VENDOR_AMD;
    if (vendor_id == "CentaurHauls" || vendor_id.rfind("VIA VIA VIA", 0) == 0) return PROCESSOR_VENDOR_VIA;
    if (vendor_id == "CyrixInstead") return PROCESSOR_VENDOR_CYRIX;
    if (vendor_id == "NexGenDriven") return PROCESSOR_VENDOR_NEXGEN;
    return PROCESSOR_VENDOR_OTHER;
}

class RealMachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stop_emulating_processor();
        reset_copylib_state();
        if (!read_cpuinfo(cpu)) GTEST_SKIP() << "/proc/cpuinfo has no x86 processor block";
    }
    void TearDown() override { reset_copylib_state(); }

    bool has(const char *flag) const { return cpu.flags.count(flag) != 0; }

    CpuInfo cpu;
};

TEST_F(RealMachineTest, IdentityMatchesTheKernels)
{
    ProcessorVendor vendor = 99;
    std::uint32_t family = 0;
    std::uint32_t model = 0;
    processor_identity(&vendor, &family, &model);
    EXPECT_EQ(vendor, vendor_of(cpu.vendor_id)) << cpu.vendor_id;
    EXPECT_EQ(family, cpu.family);
    // The kernel joins the extended model only from family 6 on.
    if (cpu.family >= 6) {
        EXPECT_EQ(model, cpu.model);
    } else {
        EXPECT_EQ(model & 0xF, cpu.model & 0xF);
    }
}

// One test of the chain: the flags the kernel lists for it, and the level the
// chain stops at when it fails.
struct ChainStep {
    std::vector<const char *> flags;
    std::int32_t stops_at;
    bool flags_always_listed;  // the kernel lists these whenever CPUID has them
};

const ChainStep chain_steps[] = {
    {{"pni"}, 4, true},
    {{"ssse3"}, 5, true},
    {{"sse4_1"}, 6, true},
    {{"popcnt"}, 8, true},
    {{"sse4_2"}, 9, true},
    {{"avx"}, 10, true},
    {{"pclmulqdq", "aes"}, 11, true},
    {{"avx2"}, 12, true},
    {{"fma", "f16c", "bmi1", "bmi2"}, 13, true},
    {{"abm"}, 13, false},  // LZCNT
    {{"avx512f"}, 14, true},
    {{"avx512dq", "avx512bw", "avx512vl"}, 15, true},
};

TEST_F(RealMachineTest, LevelAgreesWithTheKernelsFlags)
{
    const std::int32_t level = instruction_set_level();
    ASSERT_GE(level, 4);
    ASSERT_LE(level, 16);
    EXPECT_NE(level, 7);
    for (const ChainStep &step : chain_steps) {
        if (level < step.stops_at) break;  // the chain never got here
        bool all_listed = true;
        for (const char *flag : step.flags) all_listed = all_listed && has(flag);
        const bool passed = level > step.stops_at;
        std::string names;
        for (const char *flag : step.flags) names += std::string(flag) + " ";
        if (all_listed) {
            EXPECT_TRUE(passed) << "kernel lists " << names << "but the level is " << level;
        }
        if (passed && step.flags_always_listed) {
            EXPECT_TRUE(all_listed) << "level " << level << " without " << names;
        }
    }
}

TEST_F(RealMachineTest, Avx512FlagsAndLevel16Agree)
{
    const bool avx512_listed = has("avx512f") && has("avx512bw") && has("avx512dq") && has("avx512vl");
    const std::int32_t level = instruction_set_level();
    if (level == 16) {
        EXPECT_TRUE(avx512_listed);
    }
    // Listed AVX-512 gives 16 unless the chain stopped below AVX-512 (level 13 or less).
    if (avx512_listed && level >= 14) {
        EXPECT_EQ(level, 16);
    }
    if (level >= 13) {
        EXPECT_TRUE(has("avx2"));
    }
    if (has("avx2") && level >= 12) {
        EXPECT_GE(level, 13);
    }
}

TEST_F(RealMachineTest, RatingsFollowTheirRules)
{
    const std::int32_t unaligned = unaligned_load_rating();
    const std::int32_t store256 = store256_rating();
    EXPECT_GE(unaligned, 0);
    EXPECT_LE(unaligned, 2);
    EXPECT_GE(store256, 0);
    EXPECT_LE(store256, 2);
    if (instruction_set_level() < 11) {
        EXPECT_EQ(store256, 0);
    }
    // Every processor with AVX2 is past the generations that rate 0 for unaligned loads.
    if (instruction_set_level() >= 13 && vendor_of(cpu.vendor_id) != PROCESSOR_VENDOR_VIA) {
        EXPECT_NE(unaligned, 0);
    }
}

// "cache size" in /proc/cpuinfo: on AMD the level-2 size from leaf 0x80000006,
// on Intel the outermost leaf-4 cache, the very leaves the library reads.
TEST_F(RealMachineTest, CacheSizesAgreeWithTheKernel)
{
    const ProcessorVendor vendor = vendor_of(cpu.vendor_id);
    const std::uint64_t outermost = data_cache_size(0);
    EXPECT_TRUE(outermost == 0 || outermost >= 1024);
    if (cpu.cache_size_kib == 0) return;
    if (vendor == PROCESSOR_VENDOR_AMD) {
        EXPECT_EQ(data_cache_size(2), cpu.cache_size_kib * 1024);
    }
    if (vendor == PROCESSOR_VENDOR_INTEL && data_cache_size(2) != 0) {
        EXPECT_EQ(outermost, cpu.cache_size_kib * 1024);
    }
}

// sysfs cache entries come from leaf 4 on Intel, so there each data or unified
// cache must match. Elsewhere the kernel may use leaves the library does not.
TEST_F(RealMachineTest, IntelCacheSizesMatchSysfs)
{
    const std::filesystem::path caches{"/sys/devices/system/cpu/cpu0/cache"};
    if (vendor_of(cpu.vendor_id) != PROCESSOR_VENDOR_INTEL || !std::filesystem::exists(caches))
        GTEST_SKIP() << "needs an Intel processor and " << caches;
    std::map<unsigned, std::uint64_t> sysfs_sizes;  // the last entry of a level wins, as in leaf 4
    for (unsigned index = 0;; ++index) {
        const std::filesystem::path entry = caches / ("index" + std::to_string(index));
        if (!std::filesystem::exists(entry)) break;
        std::ifstream level_file(entry / "level"), type_file(entry / "type"), size_file(entry / "size");
        unsigned level = 0;
        std::string type, size;
        level_file >> level;
        type_file >> type;
        size_file >> size;
        if (type == "Instruction" || size.empty() || size.back() != 'K') continue;
        sysfs_sizes[level < 4 ? level : 4] = std::stoull(size) * 1024;
    }
    for (const auto &[level, size] : sysfs_sizes) EXPECT_EQ(data_cache_size(level), size) << "level " << level;
}

TEST_F(RealMachineTest, ThresholdIsHalfTheOutermostCacheOr4MiB)
{
    const std::uint64_t half = data_cache_size(0) / 2;
    EXPECT_EQ(get_nontemporal_threshold(), half != 0 ? half : 4194304u);
}

} // namespace
