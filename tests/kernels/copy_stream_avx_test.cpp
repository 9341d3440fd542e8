/*
 * Checks how many bytes copy_stream_avx really moves for a given count, and which offsets its
 * setup check refuses. Each copy runs between two guarded regions, with the blocks placed at their
 * ends so that an overrun faults, while sentinel bytes in front of the destination reveal stray
 * writes there. The copy cases are skipped where AVX cannot be used; the setup test runs on every
 * processor and adapts what it expects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "kernels/avx_support.h"
#include "kernels/copy_stream_avx.h"
#include "tests/support/guarded_region.h"

namespace {

constexpr unsigned char sentinel = 0x5A;

struct StreamCase {
    std::uint64_t count;
    // Equals max(64, (count + 32) / 64 * 64) in integer arithmetic: 95 gives 127 / 64 = 1 step, so
    // 64 bytes, and 96 gives 128 / 64 = 2 steps, so 128.
    std::uint64_t bytes_moved;
};

class CopyStreamAvx : public testing::TestWithParam<StreamCase> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, where an AVX instruction would be
        // illegal on such a processor.
        if (!avx_usable()) {
            GTEST_SKIP() << "this processor cannot run AVX code";
        }
    }
};

// The routine moves whole 64-byte steps: count taken to the nearest multiple
// of 64, halves upward, and at least one step.
TEST_P(CopyStreamAvx, MovesTheBytesOfWholeSteps)
{
    const auto [count, moved] = GetParam();
    SCOPED_TRACE(testing::Message() << "count " << count);
    // Rounds up to whole pages and adds one, so sentinel bytes are left before the block: 64 bytes
    // moved give 8192, 16448 give 24576.
    const std::size_t size = (moved + 4095) / 4096 * 4096 + 4096;
    GuardedRegion source_region(size);
    GuardedRegion destination_region(size);
    fill_pattern({source_region.begin(), source_region.size()}, static_cast<std::uint32_t>(count));
    std::fill(destination_region.begin(), destination_region.end(), sentinel);

    // What it moves ends flush against the guard pages: it reads and writes
    // nothing beyond.
    const unsigned char *source = source_region.end() - moved;
    // Placed by the bytes moved, not by count: a count of 0 still writes 64 bytes, which would run
    // into the guard page if the block started at end() - count.
    unsigned char *destination = destination_region.end() - moved;
    copy_stream_avx(destination, source, count);

    EXPECT_TRUE(std::equal(source, source + moved, destination));
    EXPECT_TRUE(std::all_of(destination_region.begin(), destination, [](unsigned char b) { return b == sentinel; }));
}

INSTANTIATE_TEST_SUITE_P(Counts, CopyStreamAvx,
                         testing::Values(StreamCase{0, 64}, StreamCase{1, 64}, StreamCase{31, 64},
                                         StreamCase{32, 64}, StreamCase{63, 64}, StreamCase{64, 64},
                                         StreamCase{80, 64}, StreamCase{95, 64}, StreamCase{96, 128},
                                         StreamCase{127, 128}, StreamCase{128, 128}, StreamCase{159, 128},
                                         StreamCase{160, 192}, StreamCase{16384, 16384},
                                         StreamCase{16384 + 31, 16384}, StreamCase{16384 + 32, 16384 + 64},
                                         StreamCase{1 << 20, 1 << 20}));

TEST(CopyStreamAvxSetup, RefusesMisalignedOffsets)
{
    for (std::int64_t offset = 0; offset <= 64; ++offset) {
        const char *refusal = check_stream_avx_setup(16384, offset);
        // A misaligned offset must be reported as such even without AVX, so this case is tested
        // first; only 0, 32 and 64 reach the branches below.
        if (offset % 32 != 0) {
            // Must be an ASSERT, since building a std::string from a null pointer on the next line
            // is undefined.
            ASSERT_NE(refusal, nullptr) << "offset " << offset;
            EXPECT_NE(std::string(refusal).find("0, 32 or 64"), std::string::npos);
        } else if (avx_usable()) {
            EXPECT_EQ(refusal, nullptr) << "offset " << offset;
        } else {
            ASSERT_NE(refusal, nullptr) << "offset " << offset;
            EXPECT_NE(std::string(refusal).find("AVX"), std::string::npos);
        }
    }
}

} // namespace
