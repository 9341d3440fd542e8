// fast_set's routines against a plain fill, over a table of values, counts
// around every path boundary of every width (including the string store's and
// the non-temporal loop's) and destination alignments, with the block at both
// edges of a guarded region: a routine that writes one byte outside the block
// either faults on a guard page or changes a checked byte around it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "copylib/set/string_store_window.h"
#include "tests/copylib/scoped_threshold.h"
#include "tests/copylib/set/set_routine_table.h"
#include "tests/support/reference_region.h"

namespace {

// Only the low byte counts; the others check that the rest is ignored.
constexpr int values[] = {0, 0xFF, 0x5A, -1, 0x1234, -200};

constexpr std::size_t region_size = 24576;
constexpr std::size_t gaps[] = {0, 1, 7, 31, 62, 63};

testing::AssertionResult set_and_check(ReferenceRegion &region, SetFunction set, int value, std::size_t count,
                                       std::size_t destination)
{
    if (count != 0) std::memset(region.expected_at(destination), value, count);
    void *const result = set(region.at(destination), value, count);
    testing::AssertionResult verdict = region.check_and_restore(destination, destination + count, destination);
    if (result != region.at(destination)) {
        verdict = testing::AssertionFailure() << "returned " << result << ", not the destination";
    }
    if (!verdict) {
        verdict << " (value " << value << ", count " << count << ", at " << destination << ")";
    }
    return verdict;
}

// Every value, count and gap, at both edges; stops at the first wrong fill.
void sweep(SetFunction set)
{
    ReferenceRegion region(region_size);
    for (const std::size_t count : boundary_counts({100, 200, 254, 255, 256, 300, 575, 700, 1000, 1025, 2049, 4095,
                                                      4096, 4097, 8191, 8192, 8193, 12345, 16384, 16385, 20000})) {
        for (const std::size_t gap : gaps) {
            for (const int value : values) {
                ASSERT_TRUE(set_and_check(region, set, value, count, gap));
                ASSERT_TRUE(set_and_check(region, set, value, count, region.size() - gap - count));
            }
        }
    }
}

// The string-store start set for one scope and put back after it.
class ScopedStringStoreStart {
public:
    explicit ScopedStringStoreStart(std::uint64_t start) : previous_(string_store_start.load())
    {
        string_store_start.store(start);
    }
    ~ScopedStringStoreStart() { string_store_start.store(previous_); }
    ScopedStringStoreStart(const ScopedStringStoreStart &) = delete;
    ScopedStringStoreStart &operator=(const ScopedStringStoreStart &) = delete;

private:
    std::uint64_t previous_;
};

using SetFillTest = EachRoutine<SetFunction>;

TEST_P(SetFillTest, EveryValueCountAndAlignmentDefaultThreshold)
{
    const ScopedThreshold in_force(0);
    const ScopedStringStoreStart none(no_string_store);
    sweep(GetParam().routine);
}

// REP STOSB for every loop-sized block, then from 4096 bytes on (the sweep
// has counts on either side), and beneath a threshold it must give way to.
TEST_P(SetFillTest, EveryValueCountAndAlignmentThroughTheStringStore)
{
    for (const std::uint64_t start : {std::uint64_t{0}, std::uint64_t{4096}}) {
        SCOPED_TRACE(testing::Message() << "string store from " << start);
        const ScopedStringStoreStart from(start);
        const ScopedThreshold in_force(0);
        sweep(GetParam().routine);
        const ScopedThreshold low(8192);
        sweep(GetParam().routine);
    }
}

// Non-temporal stores for every loop-sized block.
TEST_P(SetFillTest, EveryValueCountAndAlignmentLowThreshold)
{
    const ScopedThreshold in_force(64);
    sweep(GetParam().routine);
}

// A count of 0 touches no memory: the address may point into a guard page.
TEST_P(SetFillTest, ZeroCountTouchesNothing)
{
    GuardedRegion region(4096);
    EXPECT_EQ(GetParam().routine(region.end(), 7, 0), region.end());
    EXPECT_EQ(GetParam().routine(region.begin() - 1, 7, 0), region.begin() - 1);
}

INSTANTIATE_TEST_SUITE_P(AllRoutines, SetFillTest, testing::ValuesIn(set_routines),
                         routine_row_name<SetFunction>);

} // namespace

namespace {

// Only the processor measured opens the window; the others keep the loop.
TEST(StringStoreWindow, OpensOnlyWhereItWasMeasuredFaster)
{
    EXPECT_EQ(string_store_start_for(PROCESSOR_VENDOR_AMD, 0x1A), std::uint64_t{1} << 20);
    for (const std::uint32_t family : {0x17u, 0x19u, 0x1Bu}) {
        EXPECT_EQ(string_store_start_for(PROCESSOR_VENDOR_AMD, family), no_string_store) << family;
    }
    for (const ProcessorVendor vendor : {PROCESSOR_VENDOR_INTEL, PROCESSOR_VENDOR_OTHER, PROCESSOR_VENDOR_VIA}) {
        EXPECT_EQ(string_store_start_for(vendor, 0x1A), no_string_store) << vendor;
        EXPECT_EQ(string_store_start_for(vendor, 6), no_string_store) << vendor;
    }
}

} // namespace
