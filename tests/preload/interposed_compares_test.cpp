// The contracts of the preload library's memcmp, bcmp and __memcmpeq, called
// through the library itself (loaded privately, so this test program keeps
// the C library's): memcmp's sign from the first differing bytes as
// unsigned char, the others' zero when and only when the blocks are equal.
#include <gtest/gtest.h>

#include <cstddef>
#include <dlfcn.h>
#include <vector>

#include "tests/preload/preload_library.h"
#include "tests/support/guarded_region.h"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

int loop_sign(const unsigned char *a, const unsigned char *b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

TEST(InterposedCompareTest, EachEntryAgreesWithAByteLoopAtEveryFirstDifference)
{
    ASSERT_NE(preload().handle, nullptr) << dlerror();
    ASSERT_TRUE(preload().complete()) << "an interposed function is missing or not the library's own";
    GuardedRegion first(8192), second(8192);
    for (const std::size_t count : {0uL, 1uL, 7uL, 16uL, 31uL, 33uL, 64uL, 65uL, 129uL, 255uL, 257uL, 1000uL, 4100uL}) {
        // Both blocks end at a guard page.
        unsigned char *a = first.end() - count, *b = second.end() - count;
        for (std::size_t i = 0; i < count; ++i) a[i] = b[i] = static_cast<unsigned char>(i * 31 + 7);
        std::vector<std::size_t> positions{count};
        if (count != 0) positions.insert(positions.end(), {0, count / 2, count - 1});
        for (const std::size_t position : positions) {
            for (const bool a_above : {true, false}) {
                if (position < count) {
                    a[position] = a_above ? 0xF0 : 0x10;
                    b[position] = a_above ? 0x10 : 0xF0;
                }
                SCOPED_TRACE(testing::Message() << "count " << count << ", difference at " << position);
                const int expected = loop_sign(a, b, count);
                EXPECT_EQ(sign(preload().memcmp(a, b, count)), expected);
                EXPECT_EQ(preload().bcmp(a, b, count) != 0, expected != 0);
                EXPECT_EQ(preload().memcmpeq(a, b, count) != 0, expected != 0);
            }
            if (position < count) a[position] = b[position];
        }
    }
}

} // namespace
