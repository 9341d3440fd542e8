// The pieces behind copy_sse2 and copy_ssse3: the split into the handler
// state, the choice of table, every entry of the three tables entered
// directly, the merges for offsets 4, 8 and 12, and copy_remainder.
#include <gtest/gtest.h>

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "copylib/variants/misalignment/copy_remainder.h"
#include "copylib/variants/misalignment/offset_handler.h"
#include "copylib/variants/misalignment/offset_handler_merges.h"
#include "copylib/variants/misalignment/offset_handlers.h"
#include "tests/copylib/scoped_threshold.h"
#include "tests/copylib/variants/variant_table.h"
#include "tests/support/copy_arena.h"
#include "tests/support/guarded_region.h"

namespace {

// One handler table with the name used in messages and test names, and the check that tells
// whether this processor can run its routines.
struct NamedTable {
    const char *name;
    const OffsetHandlerTable *table;
    bool (*supported)();
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// NamedTable. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const NamedTable &table, std::ostream *out) { *out << table.name; }

const std::array tables{
    NamedTable{"sse2_offset_handlers", &sse2_offset_handlers, variant_support::baseline},
    NamedTable{"ssse3_offset_handlers", &ssse3_offset_handlers, variant_support::ssse3},
    NamedTable{"nontemporal_offset_handlers", &nontemporal_offset_handlers, variant_support::baseline},
};

TEST(OffsetHandlerTables, HaveOneRoutinePerOffset)
{
    for (const NamedTable &named : tables) {
        // The set drops duplicates, so one routine placed at two of the 16 offsets would leave 15
        // elements.
        const std::set<OffsetHandlerRoutine> distinct(named.table->begin(), named.table->end());
        EXPECT_EQ(distinct.size(), 16u) << named.name;
        // A null entry would still count as one distinct value, so it needs its own check.
        EXPECT_EQ(distinct.count(nullptr), 0u) << named.name;
    }
}

TEST(OffsetHandlerTables, ShareTheAlignedHandlerBetweenTheOrdinaryTables)
{
    // At offset 0 the source is aligned together with the destination and no two blocks have to be
    // merged, so both ordinary tables can use the same routine. The non-temporal table needs its
    // own.
    EXPECT_EQ(sse2_offset_handlers[0], &copy_aligned_blocks);
    EXPECT_EQ(ssse3_offset_handlers[0], &copy_aligned_blocks);
    EXPECT_NE(nontemporal_offset_handlers[0], &copy_aligned_blocks);
}

TEST(OffsetHandlerTables, NonTemporalTableOnlyAboveTheThreshold)
{
    const ScopedThreshold threshold(4096);
    EXPECT_EQ(&offset_handler_table_for(32, sse2_offset_handlers), &sse2_offset_handlers);
    // A main length equal to the threshold stays with the table passed in; the switch comes one
    // byte above it. The split produces multiples of 32, so 4128 is the first length above 4096
    // that a real copy would pass, and 4097 pins the exact comparison.
    EXPECT_EQ(&offset_handler_table_for(4096, sse2_offset_handlers), &sse2_offset_handlers);
    EXPECT_EQ(&offset_handler_table_for(4096, ssse3_offset_handlers), &ssse3_offset_handlers);
    EXPECT_EQ(&offset_handler_table_for(4097, sse2_offset_handlers), &nontemporal_offset_handlers);
    EXPECT_EQ(&offset_handler_table_for(4096 + 32, ssse3_offset_handlers), &nontemporal_offset_handlers);
    // An unsigned comparison: a main length with the top bit set is large.
    EXPECT_EQ(&offset_handler_table_for(std::uint64_t{1} << 63, sse2_offset_handlers), &nontemporal_offset_handlers);
}

// Compares the state from align_destination_and_split with values worked out here. For destination
// offset 1 and count 64 the head is 15 bytes, which leaves 49: a main length of 32 and a remainder
// of 17. Since the head is at most 15, the smallest count of 64 still leaves room for one 32-byte
// step.
TEST(OffsetHandlerSplit, AlignsTheDestinationAndSplitsTheRest)
{
    CopyArena arena(4096);
    for (std::size_t destination_offset = 0; destination_offset < 16; ++destination_offset) {
        for (std::size_t source_offset = 0; source_offset < 16; ++source_offset) {
            for (const std::size_t count : {64, 65, 79, 80, 95, 96, 127, 128, 600}) {
                // The outer modulo turns 16 into 0 for a destination that is already aligned;
                // offset 5 gives a head of 11.
                const std::size_t head = (16 - destination_offset) % 16;
                unsigned char *const destination = arena.destination_at(128 + destination_offset);
                const unsigned char *const source = arena.source_at(128 + source_offset);
                // Snapshot of the destination, needed both to show that the split leaves the bytes
                // after the head alone and to undo the head afterwards.
                const std::vector<unsigned char> before(destination, destination + count);
                const OffsetHandler state = align_destination_and_split(destination, source, count);
                const auto source_address = reinterpret_cast<std::uintptr_t>(state.source);
                SCOPED_TRACE(testing::Message() << "destination offset " << destination_offset
                                                << ", source offset " << source_offset << ", count " << count);
                EXPECT_EQ(state.destination, destination + head);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(state.destination) % 16, 0u);
                EXPECT_EQ(state.source, source + head);
                // The offset is that of the source after the head, not of the original one:
                // destination offset 5 and source offset 3 give a head of 11 and an offset of 14.
                EXPECT_EQ(state.offset, source_address % 16);
                EXPECT_EQ(state.aligned_source, state.source - state.offset);
                EXPECT_EQ(state.main_length % 32, 0u);
                EXPECT_GE(state.main_length, 32u);
                EXPECT_LT(state.remainder, 32u);
                EXPECT_EQ(state.main_length + state.remainder, count - head);
                // The result is the caller's original pointer, not the aligned destination,
                // because that is what the whole copy has to return.
                EXPECT_EQ(state.result, destination);
                // The head is copied; the rest is left for the handler.
                EXPECT_TRUE(std::equal(destination, destination + head, source));
                EXPECT_TRUE(std::equal(destination + head, destination + count, before.begin() + head));
                // Without this, the next count at the same offsets would find its head bytes
                // already in place, and the head check would pass even if nothing was copied.
                std::copy(before.begin(), before.end(), destination);
            }
        }
    }
}

// Enters table entry m as the variants do, from an aligned destination and a
// source at offset m. The handler must return the state's result, which is
// deliberately not the destination here.
auto entering(OffsetHandlerRoutine routine, unsigned m)
{
    return [routine, m](void *destination, const void *source, std::uint64_t count) -> void * {
        // Static, so its address stays valid and is the same in each call. Only the address
        // matters.
        static int result_marker;
        auto *const s = static_cast<const unsigned char *>(source);
        // Builds by hand what the split would deliver when there is no head. The caller must pass
        // a 16-byte aligned destination, a source whose address is m modulo 16, or aligned_source
        // is not aligned, and a count of at least 32. A count of 100 becomes a main length of 96
        // and a remainder of 4.
        const OffsetHandler state{
            .destination = static_cast<unsigned char *>(destination),
            .source = s,
            .offset = m,
            .aligned_source = s - m,
            .main_length = count & ~std::uint64_t{31},
            .remainder = count & 31,
            .result = &result_marker,
        };
        void *const result = routine(state);
        // The arena expects the destination back, so the marker is translated into it.
        return result == &result_marker ? destination : result;
    };
}

// Runs each test once per table and calls the entries directly, so the choice of table by
// threshold plays no part.
class OffsetHandlerTableEntries : public testing::TestWithParam<NamedTable> {
protected:
    // A skip in SetUp keeps the test body from running, so no unsupported instruction is executed.
    void SetUp() override
    {
        if (!GetParam().supported()) {
            GTEST_SKIP() << GetParam().name << " needs extensions this processor lacks";
        }
    }
    const OffsetHandlerTable &table() const { return *GetParam().table; }
};

TEST_P(OffsetHandlerTableEntries, EveryEntryCopiesEveryMainLengthAndRemainder)
{
    CopyArena arena(4096);
    for (unsigned m = 0; m < 16; ++m) {
        // The destination must be 16-byte aligned here, which leaves these four positions within a
        // 64-byte line.
        for (const std::size_t destination_line_offset : {0, 16, 32, 48}) {
            for (const std::uint64_t main_length : {32, 64, 96, 256}) {
                for (std::size_t remainder = 0; remainder < 32; ++remainder) {
                    // Adding m to a multiple of 16 gives the source the offset that entry m is
                    // written for.
                    ASSERT_TRUE(arena.copy_and_check(entering(table()[m], m), 128 + destination_line_offset,
                                                     128 + m, main_length + remainder))
                        << "entry " << m;
                }
            }
        }
    }
}

// Entry m reads only the aligned 16-byte units that hold source bytes, which
// never cross into a guard page, whether the source starts at the first byte
// of a page or ends within the last unit before one.
TEST_P(OffsetHandlerTableEntries, EveryEntryStaysInThePagesOfItsSource)
{
    CopyArena arena(4096);
    for (unsigned m = 0; m < 16; ++m) {
        for (const std::uint64_t main_length : {32, 64, 96}) {
            for (std::size_t remainder = 0; remainder < 32; ++remainder) {
                const std::size_t count = main_length + remainder;
                // The source's first aligned unit is the first one of the region, so reading a
                // unit too early would hit the guard page below.
                ASSERT_TRUE(arena.copy_and_check(entering(table()[m], m), 0, m, count)) << "entry " << m;
                // The source start has offset m and its last byte lies in the
                // last unit of the page; the destination is aligned.
                const std::size_t end_gap = (16 - (count + m) % 16) % 16;
                // The gap moves the source down until its end falls in the region's last unit at
                // the right offset. With 4096 bytes, count 37 and m 3, the gap is 8 and the start
                // is 4051, which is 3 modulo 16.
                const std::size_t source_start = arena.size() - count - end_gap;
                ASSERT_EQ(source_start % 16, m);
                // Rounding down keeps the destination aligned, at the price of up to 15 bytes
                // between its end and the guard page: count 37 starts at 4048 and ends at 4085.
                const std::size_t destination_start = (arena.size() - count) & ~std::size_t{15};
                ASSERT_TRUE(arena.copy_and_check(entering(table()[m], m), destination_start, source_start, count))
                    << "entry " << m;
            }
        }
    }
}

// The table names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Tables, OffsetHandlerTableEntries, testing::ValuesIn(tables),
                         [](const testing::TestParamInfo<NamedTable> &info) { return std::string(info.param.name); });

// Offsets 4, 8 and 12 merge 4-byte elements in the SSE2 and the non-temporal
// tables; the output must be the one the byte shifts give.
template <class Merge>
std::array<unsigned char, 16> merged(const unsigned char *older, const unsigned char *newer)
{
    const auto block = Merge::merge(Merge::load(older), Merge::load(newer));
    std::array<unsigned char, 16> bytes;
    // Copying the vector out as bytes lets results of different merge kinds be compared with a
    // plain array comparison.
    std::memcpy(bytes.data(), &block, 16);
    return bytes;
}

template <unsigned M>
void expect_element_merge_equals_byte_shift()
{
    // Nine blocks give eight neighbouring pairs, each block but the first and last serving once as
    // the newer and once as the older one.
    alignas(16) std::array<unsigned char, 16 * 9> blocks;
    fill_pattern(blocks, M);
    for (std::size_t j = 0; j + 1 < blocks.size() / 16; ++j) {
        const unsigned char *older = blocks.data() + 16 * j;
        const unsigned char *newer = older + 16;
        const auto expected = merged<ByteShiftMerge<M>>(older, newer);
        EXPECT_EQ(merged<Sse2Merge<M>>(older, newer), expected) << "offset " << M << ", block " << j;
        // Checks the reference itself, so two merges that are wrong in the same way cannot pass.
        // The result must be the 16 consecutive bytes from older + M: for M = 4, bytes 4 to 15 of
        // the older block and then bytes 0 to 3 of the newer.
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + (16 - M), older + M));
        EXPECT_TRUE(std::equal(expected.begin() + (16 - M), expected.end(), newer));
    }
}

TEST(OffsetHandlerMerges, ElementMergesEqualByteShifts)
{
    // Pins which merge each offset selects. If Sse2Merge fell back to the byte shift, the
    // comparison below would test that merge against itself.
    static_assert(std::is_same_v<Sse2Merge<4>, ElementMerge<4>>);
    static_assert(std::is_same_v<Sse2Merge<8>, ElementMerge<8>>);
    static_assert(std::is_same_v<Sse2Merge<12>, RotatedMerge<12>>);
    expect_element_merge_equals_byte_shift<4>();
    expect_element_merge_equals_byte_shift<8>();
    expect_element_merge_equals_byte_shift<12>();
}

TEST(CopyRemainder, CopiesTheBytesJustBeforeBothEnds)
{
    CopyArena arena(4096);
    static int result_marker;
    // copy_remainder takes pointers just past the two blocks, so the adapter adds count to the
    // starts that the arena supplies, and turns the marker back into the destination.
    const auto remainder_copy = [](void *destination, const void *source, std::uint64_t count) -> void * {
        void *const result = copy_remainder(static_cast<unsigned char *>(destination) + count,
                                            static_cast<const unsigned char *>(source) + count, count, &result_marker);
        return result == &result_marker ? destination : result;
    };
    // Count 0 is included: nothing may be written, but the result must still come back.
    for (std::size_t count = 0; count < 16; ++count) {
        for (std::size_t destination_offset = 0; destination_offset < 16; ++destination_offset) {
            for (std::size_t source_offset = 0; source_offset < 16; ++source_offset) {
                ASSERT_TRUE(
                    arena.copy_and_check(remainder_copy, 128 + destination_offset, 128 + source_offset, count));
            }
        }
        // Reads exactly its source bytes: ends flush against the guard pages.
        ASSERT_TRUE(arena.copy_and_check(remainder_copy, arena.size() - count, arena.size() - count, count));
        // With the blocks at the region start, a shortcut that loads 16 bytes ending at the source
        // end would fault: for count 5 it would begin 11 bytes below the region.
        ASSERT_TRUE(arena.copy_and_check(remainder_copy, 0, 0, count));
    }
}

} // namespace
