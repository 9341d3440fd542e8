// The contracts of the functions the preload library puts in place of the C
// library's, called through the library itself (loaded privately, so this
// test program keeps its own memcpy).
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <vector>

#include "tests/preload/preload_library.h"
#include "tests/support/guarded_region.h"

namespace {

using Copy = PreloadLibrary::Copy;

class InterposedCopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(preload().handle, nullptr) << dlerror();
        // The library's own functions, not the C library's found through it.
        ASSERT_TRUE(preload().complete());
    }
};

enum class Entry { memcpy, mempcpy, memcpy_chk };

struct CopyCase {
    std::size_t size;
    std::size_t destination_offset;
    std::size_t source_offset;
};

const std::vector<CopyCase> copy_cases = {
    {0, 0, 0},    {1, 0, 0},    {7, 7, 7},      {16, 0, 33},     {63, 7, 7},        {64, 0, 0},
    {65, 0, 33},  {255, 7, 7},  {256, 0, 0},    {1000, 0, 33},   {4096, 7, 7},      {65536, 0, 0},
    {65537, 0, 33}, {300000, 7, 7},
};

// Calls one entry point, returning what it returned and what it should have.
std::pair<void *, void *> call(Entry entry, unsigned char *destination, const unsigned char *source, std::size_t size)
{
    switch (entry) {
    case Entry::memcpy:
        return {preload().memcpy(destination, source, size), destination};
    case Entry::mempcpy:
        return {preload().mempcpy(destination, source, size), destination + size};
    case Entry::memcpy_chk:
        return {preload().memcpy_chk(destination, source, size, size), destination};
    }
    return {};
}

TEST_F(InterposedCopyTest, EachEntryCopiesExactlyTheBlockAndReturnsWhatTheCLibraryWould)
{
    for (const Entry entry : {Entry::memcpy, Entry::mempcpy, Entry::memcpy_chk}) {
        for (const CopyCase &c : copy_cases) {
            SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(entry) << ", size " << c.size
                                            << ", offsets " << c.destination_offset << "/" << c.source_offset);
            // The destination ends where its region ends: a byte written
            // past it faults.
            GuardedRegion source_region(c.size + c.source_offset);
            GuardedRegion destination_region(c.size + c.destination_offset);
            unsigned char *source = source_region.begin() + c.source_offset;
            unsigned char *destination = destination_region.end() - c.size;
            fill_pattern({source_region.begin(), source_region.size()}, 1);
            fill_pattern({destination_region.begin(), destination_region.size()}, 2);
            const std::vector<unsigned char> before(destination_region.begin(), destination);
            const auto [returned, expected] = call(entry, destination, source, c.size);
            EXPECT_EQ(returned, expected);
            EXPECT_EQ(std::memcmp(destination, source, c.size), 0);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), destination_region.begin())) << "bytes before the block";
        }
    }
}

// memcpy's blocks must not overlap, but when they do the result is
// memmove's (fast_move's: tests/preload/routing_test.cpp).
TEST_F(InterposedCopyTest, OverlappingBlocksGetMemmovesResult)
{
    constexpr std::size_t size = 1000;
    for (const long shift : {-300L, -64L, -7L, -1L, 0L, 1L, 7L, 64L, 300L, 999L}) {
        for (const Copy copy : {preload().memcpy, preload().mempcpy}) {
            SCOPED_TRACE(testing::Message() << "destination - source = " << shift);
            std::vector<unsigned char> buffer(3 * size);
            fill_pattern(buffer, 3);
            std::vector<unsigned char> expected = buffer;
            unsigned char *source = buffer.data() + size;
            std::memmove(expected.data() + size + shift, expected.data() + size, size);
            copy(source + shift, source, size);
            EXPECT_EQ(buffer, expected);
        }
    }
}

} // namespace
