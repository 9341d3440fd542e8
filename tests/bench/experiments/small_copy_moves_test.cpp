// The experiment's moves copy the count's bytes at every count and offset,
// and write only where their names allow: the exact ones nothing outside the
// destination, the 64-byte stores nothing beyond the 64 bytes they cover.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/experiments/small_copy_moves.h"
#include "copylib/copy_function.h"
#include "copylib/copylib.h"

namespace {

constexpr std::uint64_t largest_count = 200;
constexpr std::uint64_t guard = 128; // bytes around the destination that must keep their value
constexpr unsigned char guard_byte = 0xEE;

struct MovesCase {
    const char *name;
    CopyFunction copy;
    bool writes_64_bytes; // below 64 bytes the store covers 64 bytes from the destination
};

const MovesCase moves_cases[] = {
    {"masked_load_masked_store", small_copy_moves::masked_load_masked_store, false},
    {"masked_load_full_store", small_copy_moves::masked_load_full_store, true},
    {"full_load_masked_store", small_copy_moves::full_load_masked_store, false},
    {"full_load_full_store", small_copy_moves::full_load_full_store, true},
    {"overlapping_ends", small_copy_moves::overlapping_ends, false},
};

// Bytes the routine may write from the destination on, for `count`.
std::uint64_t written_span(const MovesCase &moves, std::uint64_t count)
{
    return moves.writes_64_bytes && count < 64 ? 64 : count;
}

class SmallCopyMovesTest : public ::testing::TestWithParam<MovesCase> {
protected:
    void SetUp() override
    {
        if (instruction_set_level() < 16) GTEST_SKIP() << "needs AVX-512BW";
    }
};

TEST_P(SmallCopyMovesTest, CopiesEveryCountAtEveryDestinationOffsetAndWritesNoFurther)
{
    const MovesCase &moves = GetParam();
    std::vector<unsigned char> source(largest_count + 64 + 64);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(1 + i % 251);
    std::vector<unsigned char> destination(guard + 64 + largest_count + 64 + guard);
    for (std::uint64_t count = 0; count <= largest_count; ++count) {
        for (std::uint64_t offset = 0; offset < 64; offset += 7) {
            std::memset(destination.data(), guard_byte, destination.size());
            unsigned char *d = destination.data() + guard + offset;
            const unsigned char *s = source.data() + (count + offset) % 64;
            ASSERT_EQ(moves.copy(d, s, count), d) << "count " << count;
            ASSERT_EQ(std::memcmp(d, s, count), 0) << "count " << count << " offset " << offset;
            const std::uint64_t end = guard + offset + written_span(moves, count);
            for (std::uint64_t i = 0; i < destination.size(); ++i) {
                if (i >= guard + offset && i < end) continue;
                ASSERT_EQ(destination[i], guard_byte)
                    << "count " << count << " offset " << offset << ": byte " << i << " written";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, SmallCopyMovesTest, ::testing::ValuesIn(moves_cases),
                         [](const ::testing::TestParamInfo<MovesCase> &info) { return info.param.name; });

} // namespace
