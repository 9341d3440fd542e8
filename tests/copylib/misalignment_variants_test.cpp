// copy_sse2 and copy_ssse3 through their public form: every alignment pair,
// every count of the short and the handler paths, both sides of the
// non-temporal threshold, and blocks flush against inaccessible pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "copylib/variants.h"
#include "tests/copylib/misalignment_test_support.h"

namespace {

struct Variant {
    const char *name;
    CopyFunction copy;
    bool needs_ssse3;
};

const Variant sse2{"copy_sse2", copy_sse2, false};
const Variant ssse3{"copy_ssse3", copy_ssse3, true};

// Low: every main length from 64 up goes to the non-temporal table, and a
// main length of 32 equals the threshold and stays ordinary.
enum class Threshold { Default, Low };
constexpr std::uint64_t low_threshold = 32;

void PrintTo(const Variant &variant, std::ostream *out) { *out << variant.name; }
void PrintTo(Threshold threshold, std::ostream *out)
{
    *out << (threshold == Threshold::Low ? "low threshold" : "default threshold");
}

class MisalignmentVariant : public testing::TestWithParam<std::tuple<Variant, Threshold>> {
protected:
    MisalignmentVariant() : threshold_(std::get<Threshold>(GetParam()) == Threshold::Low ? low_threshold : 0) {}

    void SetUp() override
    {
        if (std::get<Variant>(GetParam()).needs_ssse3 && !processor_has_ssse3()) {
            GTEST_SKIP() << "the processor has no SSSE3";
        }
    }

    CopyFunction copy() const { return std::get<Variant>(GetParam()).copy; }
    std::uint64_t threshold() const { return threshold_.in_force(); }

private:
    ScopedThreshold threshold_;
};

// Blocks start this far into a region, so that every offset has sentinels
// before it and the region start is 64-byte aligned.
constexpr std::size_t base = 128;

TEST_P(MisalignmentVariant, CopiesEveryOffsetPairMod16AndEveryCountTo640)
{
    CopyArena arena(4096);
    for (std::size_t destination_offset = 0; destination_offset < 16; ++destination_offset) {
        for (std::size_t source_offset = 0; source_offset < 16; ++source_offset) {
            for (std::size_t count = 0; count <= 640; ++count) {
                ASSERT_TRUE(arena.check_copy(copy(), base + destination_offset, base + source_offset, count));
            }
        }
    }
}

TEST_P(MisalignmentVariant, CopiesEveryOffsetPairMod64AtTheSizeBoundaries)
{
    // Around the short-path limit, the head, the 32-byte steps and the
    // extra 16-byte block.
    const std::array counts{0,   1,   15,  16,  17,  31,  32,  33,  47,  48,  49,  63,  64,  65,  79,  80,
                            81,  95,  96,  97,  111, 112, 113, 127, 128, 129, 159, 160, 161, 255, 256, 600};
    CopyArena arena(4096);
    for (std::size_t destination_offset = 0; destination_offset < 64; ++destination_offset) {
        for (std::size_t source_offset = 0; source_offset < 64; ++source_offset) {
            for (const std::size_t count : counts) {
                ASSERT_TRUE(arena.check_copy(copy(), base + destination_offset, base + source_offset, count));
            }
        }
    }
}

TEST_P(MisalignmentVariant, CopiesPageSizedAndLargerBlocks)
{
    const std::array counts{4095, 4096, 4097, 4096 + 55, 3 * 4096 + 31, 65536 + 17};
    // Offsets 0 to 63 within a line, and the last bytes of a page.
    const std::array offsets{0, 1, 4, 5, 8, 12, 15, 63, 4096 - 15, 4096 - 1};
    CopyArena arena(80 * 1024);
    for (const std::size_t count : counts) {
        for (const std::size_t destination_offset : offsets) {
            for (const std::size_t source_offset : offsets) {
                ASSERT_TRUE(arena.check_copy(copy(), destination_offset, source_offset, count));
            }
        }
    }
}

// The count whose main part (after the destination head) is main_length
// bytes followed by remainder bytes.
std::size_t count_for(std::size_t destination_offset, std::uint64_t main_length, std::size_t remainder)
{
    const std::size_t head = (16 - destination_offset % 16) % 16;
    return head + main_length + remainder;
}

TEST_P(MisalignmentVariant, CopiesMainLengthsEqualToAndAboveAThresholdForEveryOffsetPair)
{
    const ScopedThreshold mid(1024);
    CopyArena arena(4096);
    for (std::size_t destination_offset = 0; destination_offset < 16; ++destination_offset) {
        for (std::size_t source_offset = 0; source_offset < 16; ++source_offset) {
            for (std::size_t remainder = 0; remainder < 32; ++remainder) {
                for (const std::uint64_t main_length : {mid.in_force(), mid.in_force() + 32}) {
                    ASSERT_TRUE(arena.check_copy(copy(), base + destination_offset, base + source_offset,
                                                 count_for(destination_offset, main_length, remainder)));
                }
            }
        }
    }
}

TEST_P(MisalignmentVariant, CopiesMainLengthsEqualToAndAboveTheThresholdInForce)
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
                        ASSERT_TRUE(arena.check_copy(copy(), destination_offset, source_offset, count));
                    }
                }
            }
        }
    }
}

// The handlers read whole aligned 16-byte units around the source; those lie
// in the pages of the source, so blocks flush against a guard never fault.
TEST_P(MisalignmentVariant, NeverFaultsWithBlocksFlushAgainstGuardPages)
{
    CopyArena arena(4096);
    for (std::size_t count = 0; count <= 300; ++count) {
        for (std::size_t destination_gap = 0; destination_gap < 16; ++destination_gap) {
            for (std::size_t source_gap = 0; source_gap < 16; ++source_gap) {
                ASSERT_TRUE(arena.check_copy(copy(), destination_gap, source_gap, count));
                ASSERT_TRUE(arena.check_copy(copy(), arena.size() - count - destination_gap,
                                             arena.size() - count - source_gap, count));
            }
        }
    }
    ASSERT_TRUE(arena.check_copy(copy(), 0, 0, arena.size()));
    ASSERT_TRUE(arena.check_copy(copy(), 1, 5, arena.size() - 6));
}

// Heap blocks of exactly the count: the reads past the source end stay in
// its last aligned unit, which the allocator's bookkeeping may own. (Under
// AddressSanitizer this is what the handlers' no_sanitize_address is for.)
TEST_P(MisalignmentVariant, CopiesBetweenHeapBlocksOfExactlyTheCount)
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

std::string variant_test_name(const testing::TestParamInfo<MisalignmentVariant::ParamType> &info)
{
    const auto &[variant, threshold] = info.param;
    return std::string(variant.name) + (threshold == Threshold::Low ? "_low_threshold" : "_default_threshold");
}

INSTANTIATE_TEST_SUITE_P(Variants, MisalignmentVariant,
                         testing::Combine(testing::Values(sse2, ssse3),
                                          testing::Values(Threshold::Default, Threshold::Low)),
                         variant_test_name);

} // namespace
