// The contracts of the preload library's memmove, memset and their checked
// forms and bzero, called through the library itself (loaded privately, so
// this test program keeps the C library's), and the checked forms' overflow
// abort for all three families.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <vector>

#include "tests/preload/preload_library.h"
#include "tests/support/guarded_region.h"

namespace {

class InterposedCallTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(preload().handle, nullptr) << dlerror();
        ASSERT_TRUE(preload().complete()) << "an interposed function is missing or not the library's own";
    }
};

// What a move leaves: the source block read whole first, then written at the
// destination.
std::vector<unsigned char> moved(std::vector<unsigned char> buffer, std::size_t to, std::size_t from, std::size_t count)
{
    const std::vector<unsigned char> block(buffer.begin() + static_cast<long>(from),
                                           buffer.begin() + static_cast<long>(from + count));
    std::copy(block.begin(), block.end(), buffer.begin() + static_cast<long>(to));
    return buffer;
}

enum class MoveEntry { memmove, memmove_chk, memmove_chk_larger };

void *call(MoveEntry entry, void *destination, const void *source, std::size_t count)
{
    switch (entry) {
    case MoveEntry::memmove: return preload().memmove(destination, source, count);
    case MoveEntry::memmove_chk: return preload().memmove_chk(destination, source, count, count);
    case MoveEntry::memmove_chk_larger: return preload().memmove_chk(destination, source, count, count + 1000);
    }
    return nullptr;
}

// Either direction at distances of a byte, within a vector, a vector and
// beyond, and disjoint; counts around the short-move and loop boundaries.
TEST_F(InterposedCallTest, MoveEntriesGiveAByteLoopOnACopyAtEveryOverlap)
{
    constexpr std::size_t margin = 5000;
    for (const MoveEntry entry : {MoveEntry::memmove, MoveEntry::memmove_chk, MoveEntry::memmove_chk_larger}) {
        for (const std::size_t count : {0uL, 1uL, 7uL, 16uL, 33uL, 63uL, 64uL, 65uL, 128uL, 255uL, 256uL, 257uL,
                                        1000uL, 4096uL, 4159uL}) {
            for (const long shift : {-4160L, -999L, -64L, -63L, -32L, -7L, -1L, 0L, 1L, 7L, 32L, 63L, 64L, 999L,
                                     4160L}) {
                SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(entry) << ", count " << count
                                                << ", destination - source " << shift);
                std::vector<unsigned char> buffer(2 * margin + count);
                fill_pattern(buffer, 5);
                const std::size_t from = margin;
                const std::size_t to = static_cast<std::size_t>(static_cast<long>(margin) + shift);
                const std::vector<unsigned char> expected = moved(buffer, to, from, count);
                EXPECT_EQ(call(entry, buffer.data() + to, buffer.data() + from, count), buffer.data() + to);
                EXPECT_EQ(buffer, expected);
            }
        }
    }
}

enum class FillEntry { memset, memset_chk, bzero };

struct FillCall {
    FillEntry entry;
    int value;
};

// memset stores the value's low byte; bzero always 0.
const FillCall fill_calls[] = {
    {FillEntry::memset, 0},     {FillEntry::memset, 0x5a}, {FillEntry::memset, 0x1a5}, {FillEntry::memset, -1},
    {FillEntry::memset_chk, 0x33}, {FillEntry::bzero, 0},
};

unsigned char *call(const FillCall &fill, unsigned char *destination, std::size_t count)
{
    switch (fill.entry) {
    case FillEntry::memset: return static_cast<unsigned char *>(preload().memset(destination, fill.value, count));
    case FillEntry::memset_chk:
        return static_cast<unsigned char *>(preload().memset_chk(destination, fill.value, count, count));
    case FillEntry::bzero: preload().bzero(destination, count); return destination;
    }
    return nullptr;
}

TEST_F(InterposedCallTest, FillEntriesSetExactlyTheBlockAndReturnWhatTheCLibraryWould)
{
    for (const FillCall &fill : fill_calls) {
        for (const std::size_t count : {0uL, 1uL, 15uL, 16uL, 31uL, 64uL, 65uL, 255uL, 256uL, 2047uL, 4096uL,
                                        65537uL, 300000uL}) {
            for (const std::size_t offset : {0uL, 3uL, 63uL}) {
                SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(fill.entry) << ", value "
                                                << fill.value << ", count " << count << ", offset " << offset);
                // The block ends where its region ends: a byte written past it faults.
                GuardedRegion region(count + offset);
                fill_pattern({region.begin(), region.size()}, 6);
                unsigned char *destination = region.end() - count;
                const std::vector<unsigned char> before(region.begin(), destination);
                EXPECT_EQ(call(fill, destination, count), destination);
                const auto value = static_cast<unsigned char>(fill.value);
                EXPECT_EQ(std::count(destination, destination + count, value), static_cast<long>(count));
                EXPECT_TRUE(std::equal(before.begin(), before.end(), region.begin())) << "bytes before the block";
            }
        }
    }
}

// The checked forms of all three families, each called with a destination
// one byte too small and then with one large enough.
enum class CheckedEntry { memcpy_chk, memmove_chk, memset_chk };

void *call_checked(CheckedEntry entry, unsigned char *destination, const unsigned char *source, std::size_t count,
                   std::size_t destination_size)
{
    switch (entry) {
    case CheckedEntry::memcpy_chk: return preload().memcpy_chk(destination, source, count, destination_size);
    case CheckedEntry::memmove_chk: return preload().memmove_chk(destination, source, count, destination_size);
    case CheckedEntry::memset_chk: return preload().memset_chk(destination, 0x77, count, destination_size);
    }
    return nullptr;
}

constexpr CheckedEntry checked_entries[] = {CheckedEntry::memcpy_chk, CheckedEntry::memmove_chk,
                                            CheckedEntry::memset_chk};

// The destination is the last bytes of a guarded region: writing even one
// byte past them would die of a segmentation fault, not of the abort.
TEST_F(InterposedCallTest, CheckedFormPastTheDestinationAbortsWithTheCLibrarysMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const CheckedEntry entry : checked_entries) {
        for (const std::size_t count : {1uL, 64uL, 4097uL}) {
            SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(entry) << ", count " << count);
            GuardedRegion source(count);
            GuardedRegion destination(count);
            EXPECT_EXIT(call_checked(entry, destination.end() - (count - 1), source.begin(), count, count - 1),
                        testing::KilledBySignal(SIGABRT),
                        "^\\*\\*\\* buffer overflow detected \\*\\*\\*: terminated\n$");
        }
    }
}

TEST_F(InterposedCallTest, CheckedFormIntoALargerDestinationTouchesOnlyCount)
{
    for (const CheckedEntry entry : checked_entries) {
        for (const std::size_t destination_size : {100uL, 101uL, 200uL}) {
            SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(entry) << ", destination size "
                                            << destination_size);
            std::vector<unsigned char> source(100);
            fill_pattern(source, 4);
            std::vector<unsigned char> destination(201, 0xee);
            EXPECT_EQ(call_checked(entry, destination.data(), source.data(), 100, destination_size),
                      destination.data());
            if (entry == CheckedEntry::memset_chk) {
                EXPECT_EQ(std::count(destination.begin(), destination.begin() + 100, 0x77), 100);
            } else {
                EXPECT_TRUE(std::equal(source.begin(), source.end(), destination.begin()));
            }
            EXPECT_EQ(std::count(destination.begin() + 100, destination.end(), 0xee), 101) << "bytes past count";
        }
    }
}

} // namespace
