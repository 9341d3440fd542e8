// COPYLIB_NONTEMPORAL_THRESHOLD: how its text is read, and how a valid or an
// invalid value meets the default threshold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/processor/nontemporal_threshold_default.h"
#include "copylib/processor/nontemporal_threshold_environment.h"
#include "copylib/processor/threshold_text.h"
#include "tests/copylib/detect_emulation.h"

namespace {

// Two layers are checked: the parser alone, then the library default built on it. The table drives
// parse_threshold_text with no environment or processor involved. The later tests set the
// variable, install an emulated processor and only then ask for the threshold, because the default
// is worked out at the first call that needs it and kept. A valid value wins over CPUID; an
// invalid one gives way to half the level-3 cache, or to 4 MiB when no cache is listed.
struct TextCase {
    const char *name;
    const char *text;
    ThresholdTextVerdict verdict;
    std::uint64_t bytes;
};

constexpr auto accepted = ThresholdTextVerdict::accepted;
constexpr std::uint64_t KiB = 1024;

// Rejected rows expect 0 bytes. The G limit is exact: 17179869183 is 2^34 - 1, so shifted left by
// 30 it still fits 64 bits, while 17179869184G is 2^64 and overflows. After the digits, a tail
// made of letters alone is an unknown suffix (16KiB), but a tail with a digit, space or point in
// it makes the whole text not a number (16M2, 0x10).
const TextCase text_cases[] = {
    {"PlainBytes", "16777216", accepted, 16777216},
    {"One", "1", accepted, 1},
    {"LeadingZeros", "0008", accepted, 8},
    {"Kibibytes", "64K", accepted, 64 * KiB},
    {"Mebibytes", "16M", accepted, 16 * KiB * KiB},
    {"Gibibytes", "2G", accepted, 2 * KiB * KiB * KiB},
    {"LowerCaseSuffix", "16m", accepted, 16 * KiB * KiB},
    {"Largest", "18446744073709551615", accepted, 18446744073709551615ull},
    {"LargestInGibibytes", "17179869183G", accepted, 17179869183ull << 30},
    {"Empty", "", ThresholdTextVerdict::empty, 0},
    {"Letters", "lots", ThresholdTextVerdict::not_a_number, 0},
    {"Sign", "+16M", ThresholdTextVerdict::not_a_number, 0},
    {"Negative", "-1", ThresholdTextVerdict::not_a_number, 0},
    {"LeadingSpace", " 16M", ThresholdTextVerdict::not_a_number, 0},
    {"TrailingSpace", "16M ", ThresholdTextVerdict::not_a_number, 0},
    {"Fraction", "1.5M", ThresholdTextVerdict::not_a_number, 0},
    {"SuffixThenDigits", "16M2", ThresholdTextVerdict::not_a_number, 0},
    {"UnknownSuffix", "16Q", ThresholdTextVerdict::unknown_suffix, 0},
    {"TerabytesUnknown", "1T", ThresholdTextVerdict::unknown_suffix, 0},
    {"TwoLetterSuffix", "16MB", ThresholdTextVerdict::unknown_suffix, 0},
    {"BinarySuffixSpelledOut", "16KiB", ThresholdTextVerdict::unknown_suffix, 0},
    {"Hexadecimal", "0x10", ThresholdTextVerdict::not_a_number, 0},
    {"OneMoreThanLargest", "18446744073709551616", ThresholdTextVerdict::overflow, 0},
    {"ManyDigits", "999999999999999999999999", ThresholdTextVerdict::overflow, 0},
    {"SuffixOverflows", "17179869184G", ThresholdTextVerdict::overflow, 0},
    {"Zero", "0", ThresholdTextVerdict::zero, 0},
    {"ZeroWithSuffix", "0K", ThresholdTextVerdict::zero, 0},
};

class ThresholdTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ThresholdTextTest, ReadsTheByteCountOrSaysWhyNot)
{
    const ThresholdText parsed = parse_threshold_text(GetParam().text);
    EXPECT_EQ(parsed.verdict, GetParam().verdict);
    // Compared for rejections too, so a refused text must not leave a partly read count behind:
    // 16Q gives 0, not 16.
    EXPECT_EQ(parsed.bytes, GetParam().bytes);
    // Every rejection can be explained; an acceptance needs no words.
    EXPECT_EQ(std::string(threshold_text_verdict_phrase(parsed.verdict)).empty(),
              parsed.verdict == ThresholdTextVerdict::accepted);
}

INSTANTIATE_TEST_SUITE_P(Texts, ThresholdTextTest, ::testing::ValuesIn(text_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// An Intel processor whose leaf 4 lists one 12 MiB level-3 cache: a default
// of 6 MiB from CPUID.
EmulatedProcessor intel_with_12_mib_cache()
{
    // Leaf 4 stores its fields less one: 11 stands for 12 ways, 63 for 64-byte lines and 16383 for
    // 16384 sets. 12 * 64 * 16384 is 12582912 bytes, and half of that is the 6291456 expected
    // below. In EAX, 1 marks a data cache and 3 << 5 its level.
    return {{vendor_leaf(0xD, "GenuineIntel"), cpuid_answer(4, 1 | (3 << 5), (11u << 22) | 63, 16383, 0)}, 0};
}

// Leaf 0 allows leaves up to 0xD, but no answer describes a cache, so CPUID yields no default.
EmulatedProcessor processor_without_caches() { return {{vendor_leaf(0xD, "GenuineIntel")}, 0}; }

// Each test sets the variable, or removes it, for itself.
class EnvironmentThresholdTest : public ProcessorFactsTest {
protected:
    void TearDown() override
    {
        // The environment belongs to the whole process, so a value left here would reach later
        // tests.
        unsetenv(nontemporal_threshold_variable);
        ProcessorFactsTest::TearDown();
    }
    // The final 1 makes setenv replace an existing value, which a test that changes the variable
    // halfway depends on.
    static void set_variable(const char *value) { setenv(nontemporal_threshold_variable, value, 1); }
};

TEST_F(EnvironmentThresholdTest, ValidValueIsTheDefaultAndSurvivesSetZero)
{
    set_variable("16M");
    emulate_processor(intel_with_12_mib_cache());
    EXPECT_EQ(get_nontemporal_threshold(), 16777216u);
    EXPECT_EQ(set_nontemporal_threshold(12345), 12345u);
    // Setting 0 drops the 12345 and returns to the default, which is still the variable's 16 MiB
    // and not the 6 MiB that this processor would give.
    EXPECT_EQ(set_nontemporal_threshold(0), 16777216u);
    EXPECT_EQ(get_nontemporal_threshold(), 16777216u);
    EXPECT_EQ(nontemporal_threshold_default().source, NontemporalThresholdSource::environment);
}

TEST_F(EnvironmentThresholdTest, UnsetLeavesTheCpuidDefault)
{
    // The variable may have been inherited from the shell that started the tests.
    unsetenv(nontemporal_threshold_variable);
    emulate_processor(intel_with_12_mib_cache());
    EXPECT_EQ(get_nontemporal_threshold(), 6291456u);
    EXPECT_EQ(nontemporal_threshold_default().source, NontemporalThresholdSource::cpuid);
    EXPECT_FALSE(environment_threshold().present);
}

struct InvalidCase {
    const char *name;
    const char *value;
    ThresholdTextVerdict verdict;
};

const InvalidCase invalid_cases[] = {
    {"Empty", "", ThresholdTextVerdict::empty},
    {"NotANumber", "fast", ThresholdTextVerdict::not_a_number},
    {"UnknownSuffix", "16Q", ThresholdTextVerdict::unknown_suffix},
    {"Overflow", "99999999999999999999", ThresholdTextVerdict::overflow},
    {"Zero", "0", ThresholdTextVerdict::zero},
};

// The parameter comes through WithParamInterface because the base is already a complete fixture;
// TestWithParam would add a second testing::Test base.
class InvalidEnvironmentThresholdTest : public EnvironmentThresholdTest,
                                        public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidEnvironmentThresholdTest, IsIgnoredWithItsReasonKept)
{
    set_variable(GetParam().value);
    emulate_processor(intel_with_12_mib_cache());
    EXPECT_EQ(get_nontemporal_threshold(), 6291456u);
    // Setting 0 must not bring the refused value back either.
    EXPECT_EQ(set_nontemporal_threshold(0), 6291456u);
    EXPECT_EQ(nontemporal_threshold_default().source, NontemporalThresholdSource::cpuid);
    const EnvironmentThreshold found = environment_threshold();
    // A refused value still counts as present, even the empty text, which keeps it distinct from
    // an unset variable.
    EXPECT_TRUE(found.present);
    EXPECT_EQ(found.text.verdict, GetParam().verdict);
}

TEST_P(InvalidEnvironmentThresholdTest, LeavesTheFallbackWhenCpuidNamesNoCache)
{
    set_variable(GetParam().value);
    emulate_processor(processor_without_caches());
    // With neither a usable value nor a cache size, the fixed 4 MiB remains.
    EXPECT_EQ(get_nontemporal_threshold(), 4194304u);
    EXPECT_EQ(nontemporal_threshold_default().source, NontemporalThresholdSource::fallback);
}

INSTANTIATE_TEST_SUITE_P(Values, InvalidEnvironmentThresholdTest, ::testing::ValuesIn(invalid_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EnvironmentThresholdTest, ValidValueNeedsNoCacheDetection)
{
    set_variable("1");
    emulate_processor(processor_without_caches());
    EXPECT_EQ(get_nontemporal_threshold(), 1u);
    // The request log is empty: a valid value settles the default before any CPUID leaf is asked
    // for, even leaf 0.
    EXPECT_TRUE(emulated_cpuid_requests().empty());
}

TEST_F(EnvironmentThresholdTest, IsReadOnceWhenTheDefaultIsFirstNeeded)
{
    set_variable("8M");
    emulate_processor(intel_with_12_mib_cache());
    // This call is what reads the variable; the checks after it mean nothing unless 8M was taken
    // here, hence ASSERT.
    ASSERT_EQ(get_nontemporal_threshold(), 8388608u);
    // A later change of the environment does not reach the library.
    set_variable("32M");
    EXPECT_EQ(set_nontemporal_threshold(0), 8388608u);
    unsetenv(nontemporal_threshold_variable);
    EXPECT_EQ(set_nontemporal_threshold(0), 8388608u);
    EXPECT_EQ(nontemporal_threshold_default().source, NontemporalThresholdSource::environment);
}

TEST_F(EnvironmentThresholdTest, FirstCopyBindsWithTheEnvironmentsThreshold)
{
    // 3K is 3072 bytes, so the value need not be a power of two. The copy comes before any
    // threshold call, making it the first use of the library in this test.
    set_variable("3K");
    unsigned char source[64] = {1, 2, 3};
    unsigned char destination[64] = {};
    fast_copy(destination, source, sizeof source);
    EXPECT_EQ(destination[2], 3);
    EXPECT_EQ(get_nontemporal_threshold(), 3072u);
}

} // namespace
