// The contracts of the functions the preload library puts in place of the C
// library's, called through the library itself (loaded privately, so this
// test program keeps its own memcpy).
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <vector>

#include "tests/support/guarded_region.h"

namespace {

using Copy = void *(*)(void *, const void *, std::size_t);
using CheckedCopy = void *(*)(void *, const void *, std::size_t, std::size_t);

struct PreloadLibrary {
    PreloadLibrary()
    {
        handle = dlopen(COPYLIB_PRELOAD_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        memcpy = reinterpret_cast<Copy>(dlsym(handle, "memcpy"));
        mempcpy = reinterpret_cast<Copy>(dlsym(handle, "mempcpy"));
        memcpy_chk = reinterpret_cast<CheckedCopy>(dlsym(handle, "__memcpy_chk"));
    }
    void *handle = nullptr;
    Copy memcpy = nullptr;
    Copy mempcpy = nullptr;
    CheckedCopy memcpy_chk = nullptr;
};

const PreloadLibrary &preload()
{
    static const PreloadLibrary library;
    return library;
}

class InterposedCopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(preload().handle, nullptr) << dlerror();
        ASSERT_NE(preload().memcpy, nullptr);
        ASSERT_NE(preload().mempcpy, nullptr);
        ASSERT_NE(preload().memcpy_chk, nullptr);
        // The library's own functions, not the C library's found through it.
        ASSERT_NE(reinterpret_cast<void *>(preload().memcpy), reinterpret_cast<void *>(&std::memcpy));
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
// memmove's.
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

TEST_F(InterposedCopyTest, CheckedCopyIntoALargerDestinationCopiesOnlyCount)
{
    std::vector<unsigned char> source(100);
    fill_pattern(source, 4);
    std::vector<unsigned char> destination(200, 0xee);
    EXPECT_EQ(preload().memcpy_chk(destination.data(), source.data(), 100, 200), destination.data());
    EXPECT_TRUE(std::equal(source.begin(), source.end(), destination.begin()));
    EXPECT_EQ(destination[100], 0xee);
}

// The destination is the last bytes of a guarded region: writing even one
// byte past them would die of a segmentation fault, not of the abort.
TEST_F(InterposedCopyTest, CheckedCopyPastTheDestinationAbortsWithTheCLibrarysMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::size_t size : {1uL, 64uL, 4097uL}) {
        SCOPED_TRACE(size);
        GuardedRegion source(size);
        GuardedRegion destination(size);
        EXPECT_EXIT(preload().memcpy_chk(destination.end() - (size - 1), source.begin(), size, size - 1),
                    testing::KilledBySignal(SIGABRT), "^\\*\\*\\* buffer overflow detected \\*\\*\\*: terminated\n$");
    }
}

} // namespace
