// Replays every fuzz target's seeds and every input that once found a fault
// (fuzz/corpus/TARGET, fuzz/regressions/TARGET) through the same functions the
// libFuzzer programs run, built with the ordinary compiler; and checks that
// the copy, move and fill targets' harnesses do catch a routine that copies,
// moves or fills wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/guarded_copy_blocks.h"
#include "fuzz/guarded_pattern_region.h"

namespace {

namespace fs = std::filesystem;

const fs::path fuzz_folder = FUZZ_SOURCE_DIR;

std::vector<fs::path> inputs_in(const fs::path &folder)
{
    std::vector<fs::path> inputs;
    if (!fs::is_directory(folder)) return inputs;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::vector<std::uint8_t> contents(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs each input; a finding fails the test with the target's message.
void replay(const FuzzTarget &target, const std::vector<fs::path> &inputs)
{
    for (const fs::path &input : inputs) {
        const std::vector<std::uint8_t> bytes = contents(input);
        try {
            EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0) << input;
        } catch (const FuzzFinding &finding) {
            ADD_FAILURE() << input << ": " << finding.what();
        }
    }
}

class EachFuzzTarget : public testing::TestWithParam<FuzzTarget> {};

TEST_P(EachFuzzTarget, SeedsPass)
{
    const std::vector<fs::path> seeds = inputs_in(fuzz_folder / "corpus" / GetParam().name);
    // A target without seeds starts its fuzzing blind, and replays nothing here.
    ASSERT_FALSE(seeds.empty()) << "no seeds in fuzz/corpus/" << GetParam().name;
    replay(GetParam(), seeds);
}

TEST_P(EachFuzzTarget, RegressionInputsPass)
{
    replay(GetParam(), inputs_in(fuzz_folder / "regressions" / GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(AllTargets, EachFuzzTarget, testing::ValuesIn(fuzz_targets),
                         [](const testing::TestParamInfo<FuzzTarget> &info) { return std::string(info.param.name); });

// Every folder of inputs belongs to a target: a misspelt one would never run.
TEST(FuzzFolders, EveryInputFolderNamesATarget)
{
    for (const char *kind : {"corpus", "regressions"}) {
        if (!fs::is_directory(fuzz_folder / kind)) continue;
        for (const fs::directory_entry &entry : fs::directory_iterator(fuzz_folder / kind)) {
            const std::string name = entry.path().filename().string();
            const bool known = std::any_of(std::begin(fuzz_targets), std::end(fuzz_targets),
                                           [&](const FuzzTarget &target) { return name == target.name; });
            EXPECT_TRUE(known) << "fuzz/" << kind << "/" << name << " names no fuzz target";
        }
    }
}

// Routines that each break one promise the copy check holds them to. Each
// copies correctly apart from its fault, so only that fault can be caught.
void *copy_one_short(void *destination, const void *source, std::uint64_t count)
{
    std::memcpy(destination, source, count - 1);
    return destination;
}

void *copy_one_over(void *destination, const void *source, std::uint64_t count)
{
    std::memcpy(destination, source, count);
    static_cast<unsigned char *>(destination)[count] = 0x5a;
    return destination;
}

void *copy_one_before(void *destination, const void *source, std::uint64_t count)
{
    std::memcpy(destination, source, count);
    static_cast<unsigned char *>(destination)[-1] ^= 1;
    return destination;
}

void *copy_into_source(void *destination, const void *source, std::uint64_t count)
{
    std::memcpy(destination, source, count);
    const_cast<unsigned char *>(static_cast<const unsigned char *>(source))[count / 2] ^= 0x80;
    return destination;
}

void *copy_returning_source(void *destination, const void *source, std::uint64_t count)
{
    std::memcpy(destination, source, count);
    return const_cast<void *>(source);
}

void *copy_one_byte_wrong(void *destination, const void *source, std::uint64_t count)
{
    std::memcpy(destination, source, count);
    static_cast<unsigned char *>(destination)[count / 3] ^= 0x01;
    return destination;
}

struct BrokenRoutine {
    const char *name;
    CopyFunction copy;
    const char *message_part;
};

constexpr BrokenRoutine broken_routines[] = {
    {"one byte short", copy_one_short, "block byte 99"},
    {"one byte past the end", copy_one_over, "block byte 100"},
    {"one byte before the start", copy_one_before, "block byte -1"},
    {"writes into the source", copy_into_source, "source region byte"},
    {"returns the source", copy_returning_source, "returned"},
    {"one byte wrong", copy_one_byte_wrong, "block byte 33"},
};

TEST(GuardedCopyBlocksCheck, CatchesEachBrokenPromise)
{
    GuardedCopyBlocks blocks(4096);
    // Both blocks placed away from the guard pages, so every fault is a
    // wrong byte, not a crash.
    const BlockPlacement destination{5, false};
    const BlockPlacement source{17, false};
    for (const BrokenRoutine &routine : broken_routines) {
        SCOPED_TRACE(routine.name);
        try {
            blocks.copy_and_check(routine.copy, routine.name, 100, destination, source);
            ADD_FAILURE() << "not caught";
        } catch (const FuzzFinding &finding) {
            EXPECT_NE(std::string(finding.what()).find(routine.message_part), std::string::npos) << finding.what();
        }
        // The check restored both regions: a correct copy passes again.
        EXPECT_NO_THROW(blocks.copy_and_check(
            [](void *d, const void *s, std::uint64_t n) { return std::memcpy(d, s, n); }, "memcpy", 100, destination,
            source));
    }
}

// Moves that each break one promise the move check holds them to, correct
// apart from their fault, run on overlapping blocks.
void *move_forward_bytes(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    const auto *s = static_cast<const unsigned char *>(source);
    for (std::uint64_t i = 0; i < count; ++i) d[i] = s[i];
    return destination;
}

void *move_backward_bytes(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    const auto *s = static_cast<const unsigned char *>(source);
    for (std::uint64_t i = count; i != 0; --i) d[i - 1] = s[i - 1];
    return destination;
}

void *move_one_short(void *destination, const void *source, std::uint64_t count)
{
    return std::memmove(destination, source, count - 1);
}

void *move_one_over(void *destination, const void *source, std::uint64_t count)
{
    std::memmove(destination, source, count);
    static_cast<unsigned char *>(destination)[count] ^= 0x5a;
    return destination;
}

void *move_returning_source(void *destination, const void *source, std::uint64_t count)
{
    std::memmove(destination, source, count);
    return const_cast<void *>(source);
}

struct BrokenMove {
    const char *name;
    CopyFunction move;
    std::size_t to;
    std::size_t from;
    const char *message_part;
};

// 100 bytes; the blocks 7 bytes apart, or 1000 (disjoint).
constexpr BrokenMove broken_moves[] = {
    {"forward over a destination above the source", move_forward_bytes, 507, 500, "destination block byte 7)"},
    {"backward over a destination below the source", move_backward_bytes, 500, 507, "destination block byte 0)"},
    {"one byte short", move_one_short, 1500, 500, "destination block byte 99)"},
    {"one byte past the end", move_one_over, 500, 1500, "destination block byte 100)"},
    {"returns the source", move_returning_source, 507, 500, "returned"},
};

TEST(GuardedPatternRegionCheck, CatchesEachBrokenMove)
{
    GuardedPatternRegion region(8192, 4096);
    for (const BrokenMove &routine : broken_moves) {
        SCOPED_TRACE(routine.name);
        try {
            region.move_and_check(routine.move, routine.name, 100, routine.to, routine.from);
            ADD_FAILURE() << "not caught";
        } catch (const FuzzFinding &finding) {
            EXPECT_NE(std::string(finding.what()).find(routine.message_part), std::string::npos) << finding.what();
        }
        // The check restored the region: a correct move passes again.
        EXPECT_NO_THROW(region.move_and_check(
            [](void *d, const void *s, std::uint64_t n) { return std::memmove(d, s, n); }, "memmove", 100,
            routine.to, routine.from));
    }
}

// Fills that each break one promise the fill check holds them to.
void *set_one_short(void *destination, int value, std::uint64_t count)
{
    return std::memset(destination, value, count - 1);
}

void *set_one_before(void *destination, int value, std::uint64_t count)
{
    std::memset(destination, value, count);
    static_cast<unsigned char *>(destination)[-1] ^= 1;
    return destination;
}

void *set_second_byte(void *destination, int value, std::uint64_t count)
{
    return std::memset(destination, value >> 8, count);
}

void *set_returning_end(void *destination, int value, std::uint64_t count)
{
    return static_cast<unsigned char *>(std::memset(destination, value, count)) + count;
}

struct BrokenSet {
    const char *name;
    SetFunction set;
    const char *message_part;
};

constexpr BrokenSet broken_sets[] = {
    {"one byte short", set_one_short, "block byte 99)"},
    {"one byte before the start", set_one_before, "block byte -1)"},
    {"stores the value's second byte", set_second_byte, "block byte 0)"},
    {"returns the end", set_returning_end, "returned"},
};

TEST(GuardedPatternRegionCheck, CatchesEachBrokenFill)
{
    GuardedPatternRegion region(8192, 4096);
    for (const BrokenSet &routine : broken_sets) {
        SCOPED_TRACE(routine.name);
        try {
            region.set_and_check(routine.set, routine.name, 0x1a5, 100, 333);
            ADD_FAILURE() << "not caught";
        } catch (const FuzzFinding &finding) {
            EXPECT_NE(std::string(finding.what()).find(routine.message_part), std::string::npos) << finding.what();
        }
        EXPECT_NO_THROW(region.set_and_check(
            [](void *d, int v, std::uint64_t n) { return std::memset(d, v, n); }, "memset", 0x1a5, 100, 333));
    }
}

} // namespace
