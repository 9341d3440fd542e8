// The copy check that every copy test relies on reports each kind of fault,
// names the first wrong byte, and leaves the arena clean for the next copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/copy_arena.h"

namespace {

void *correct_copy(void *destination, const void *source, std::uint64_t count)
{
    std::memcpy(destination, source, count);
    return destination;
}

struct Fault {
    const char *name;
    void *(*copy)(void *destination, const void *source, std::uint64_t count);
    const char *report; // what the failure message must say
};

// Each of these copies 100 bytes with one fault.
const Fault faults[] = {
    {"wrong result",
     [](void *destination, const void *source, std::uint64_t count) -> void * {
         correct_copy(destination, source, count);
         return static_cast<unsigned char *>(destination) + 1;
     },
     "instead of the destination"},
    {"byte 37 not copied",
     [](void *destination, const void *source, std::uint64_t count) -> void * {
         correct_copy(destination, source, count);
         static_cast<unsigned char *>(destination)[37] ^= 1;
         return destination;
     },
     "destination[37] is not source[37]"},
    {"source written",
     [](void *destination, const void *source, std::uint64_t count) -> void * {
         correct_copy(destination, source, count);
         const_cast<unsigned char *>(static_cast<const unsigned char *>(source))[-3] ^= 1;
         return destination;
     },
     "source[-3] changed"},
    {"write before the destination",
     [](void *destination, const void *source, std::uint64_t count) -> void * {
         correct_copy(destination, source, count);
         static_cast<unsigned char *>(destination)[-200] ^= 1;
         return destination;
     },
     "sentinel destination[-200] changed"},
    {"write past the destination",
     [](void *destination, const void *source, std::uint64_t count) -> void * {
         correct_copy(destination, source, count);
         static_cast<unsigned char *>(destination)[count] ^= 1;
         return destination;
     },
     "sentinel destination[100] changed"},
};

TEST(CopyArena, AcceptsACorrectCopy)
{
    CopyArena arena(8192);
    for (const std::size_t count : {0, 1, 100, 4096}) {
        EXPECT_TRUE(arena.copy_and_check(correct_copy, 300, 1000, count));
    }
    // Blocks that touch the ends of their regions: the margins are cut there.
    EXPECT_TRUE(arena.copy_and_check(correct_copy, 0, arena.size() - 100, 100));
    EXPECT_TRUE(arena.copy_and_check(correct_copy, arena.size() - 100, 0, 100));
}

TEST(CopyArena, ReportsEachFaultAndRecoversFromIt)
{
    CopyArena arena(8192);
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        const testing::AssertionResult verdict = arena.copy_and_check(fault.copy, 1000, 3000, 100);
        EXPECT_FALSE(verdict);
        EXPECT_NE(std::string(verdict.message()).find(fault.report), std::string::npos) << verdict.message();
        EXPECT_TRUE(arena.copy_and_check(correct_copy, 1000, 3000, 100));
    }
}

} // namespace
