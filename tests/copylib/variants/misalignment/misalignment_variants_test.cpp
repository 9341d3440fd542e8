// copy_sse2 and copy_ssse3 through their public form, beyond the shared
// differential and guard-page tests: main lengths on both sides of the
// non-temporal threshold for every offset pair, page-sized blocks starting
// near page ends, and heap blocks of exactly the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/copylib/scoped_threshold.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/support/copy_arena.h"
#include "tests/support/guarded_region.h"

namespace {

// Blocks start this far into a region, so that every offset has sentinels
// before it and the region start is 64-byte aligned.
constexpr std::size_t base = 128;

// The count whose main part (after the destination head) is main_length
// bytes followed by remainder bytes.
std::size_t count_for(std::size_t destination_offset, std::uint64_t main_length, std::size_t remainder)
{
    const std::size_t head = (16 - destination_offset % 16) % 16;
    return head + main_length + remainder;
}

using MisalignmentVariant = EachCopyVariant;

TEST_P(MisalignmentVariant, CopiesMainLengthsEqualToAndAboveAThresholdForEveryOffsetPair)
{
    const ScopedThreshold mid(1024);
    CopyArena arena(4096);
    for (std::size_t destination_offset = 0; destination_offset < 16; ++destination_offset) {
        for (std::size_t source_offset = 0; source_offset < 16; ++source_offset) {
            for (std::size_t remainder = 0; remainder < 32; ++remainder) {
                for (const std::uint64_t main_length : {mid.in_force(), mid.in_force() + 32}) {
                    ASSERT_TRUE(arena.copy_and_check(GetParam().copy, base + destination_offset,
                                                     base + source_offset,
                                                     count_for(destination_offset, main_length, remainder)));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, MisalignmentVariant, testing::ValuesIn(misalignment_variants), variant_name);

// Low: every main length from 64 up goes to the non-temporal table, and a
// main length of 32 equals the threshold and stays ordinary.
enum class Threshold { Default, Low };
constexpr std::uint64_t low_threshold = 32;

void PrintTo(Threshold threshold, std::ostream *out)
{
    *out << (threshold == Threshold::Low ? "low threshold" : "default threshold");
}

class MisalignmentVariantAtThreshold : public testing::TestWithParam<std::tuple<CopyVariant, Threshold>> {
protected:
    MisalignmentVariantAtThreshold()
        : threshold_(std::get<Threshold>(GetParam()) == Threshold::Low ? low_threshold : 0)
    {
    }

    void SetUp() override
    {
        if (!std::get<CopyVariant>(GetParam()).supported()) {
            GTEST_SKIP() << std::get<CopyVariant>(GetParam()).name << " needs extensions this processor lacks";
        }
    }

    CopyFunction copy() const { return std::get<CopyVariant>(GetParam()).copy; }
    std::uint64_t threshold() const { return threshold_.in_force(); }

private:
    ScopedThreshold threshold_;
};

TEST_P(MisalignmentVariantAtThreshold, CopiesPageSizedAndLargerBlocks)
{
    const std::array counts{4095, 4096, 4097, 4096 + 55, 3 * 4096 + 31, 65536 + 17};
    // Offsets 0 to 63 within a line, and the last bytes of a page.
    const std::array offsets{0, 1, 4, 5, 8, 12, 15, 63, 4096 - 15, 4096 - 1};
    CopyArena arena(80 * 1024);
    for (const std::size_t count : counts) {
        for (const std::size_t destination_offset : offsets) {
            for (const std::size_t source_offset : offsets) {
                ASSERT_TRUE(arena.copy_and_check(copy(), destination_offset, source_offset, count));
            }
        }
    }
}

TEST_P(MisalignmentVariantAtThreshold, CopiesMainLengthsEqualToAndAboveTheThresholdInForce)
{
    const std::uint64_t threshold_in_force = threshold();
    if (threshold_in_force > (std::uint64_t{64} << 20)) {
        GTEST_SKIP() << "threshold " << threshold_in_force << " is too large to allocate around in a test";
    }
    CopyArena arena(threshold_in_force + 4096);
    // One offset of each merge kind; blocks of the default threshold's size
    // are slow to check, so the sample is small.
    for (const std::size_t source_offset : {0, 3, 4, 8, 12, 15}) {
        for (const std::size_t destination_offset : {0, 1}) {
            for (const std::size_t remainder : {0, 17}) {
                for (const std::uint64_t main_length : {threshold_in_force, threshold_in_force + 32}) {
                    const std::size_t count = count_for(destination_offset, main_length, remainder);
                    if (count >= 64) { // smaller ones take the short path
                        ASSERT_TRUE(arena.copy_and_check(copy(), destination_offset, source_offset, count));
                    }
                }
            }
        }
    }
}

// Heap blocks of exactly the count: the reads past the source end stay in
// its last aligned unit, which the allocator's bookkeeping may own. (Under
// AddressSanitizer this is what the handlers' no_sanitize_address is for.)
TEST_P(MisalignmentVariantAtThreshold, CopiesBetweenHeapBlocksOfExactlyTheCount)
{
    for (std::size_t count = 0; count <= 300; ++count) {
        for (std::size_t source_lead = 0; source_lead < 16; ++source_lead) {
            std::vector<unsigned char> source(source_lead + count);
            fill_pattern(source, static_cast<std::uint32_t>(count));
            std::vector<unsigned char> destination(count);
            const unsigned char *const block = source.data() + source_lead;
            ASSERT_EQ(copy()(destination.data(), block, count), destination.data());
            ASSERT_TRUE(std::equal(destination.begin(), destination.end(), block))
                << "count " << count << ", source lead " << source_lead;
        }
    }
}

std::string variant_and_threshold_name(const testing::TestParamInfo<MisalignmentVariantAtThreshold::ParamType> &info)
{
    const auto &[variant, threshold] = info.param;
    return std::string(variant.name) + (threshold == Threshold::Low ? "_low_threshold" : "_default_threshold");
}

INSTANTIATE_TEST_SUITE_P(Variants, MisalignmentVariantAtThreshold,
                         testing::Combine(testing::ValuesIn(misalignment_variants),
                                          testing::Values(Threshold::Default, Threshold::Low)),
                         variant_and_threshold_name);

} // namespace
