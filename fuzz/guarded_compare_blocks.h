// Two regions, each between two inaccessible pages, and the differential
// check of one compare of a block of the first with a block of the second:
// the routine's answer against a byte loop's, with the second block a copy
// of the first but for the differences the input plants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "copylib/compare_function.h"
#include "fuzz/guarded_copy_blocks.h"
#include "tests/support/guarded_region.h"

// What a routine promises: the sign of the first differing bytes as
// unsigned char, or only whether any byte differs.
enum class CompareAnswer { order, difference };

// A byte of the second block set to `value` (it may equal the first
// block's byte: then it plants nothing).
struct PlantedByte {
    std::size_t position;
    unsigned char value;
};

// -1, 0 or 1: the order of the first differing bytes, by a byte loop.
int byte_loop_order(const unsigned char *a, const unsigned char *b, std::size_t count);

class GuardedCompareBlocks {
public:
    // Blocks of up to largest_count bytes at any placement.
    explicit GuardedCompareBlocks(std::size_t largest_count);

    std::size_t largest_count() const { return largest_count_; }

    // Lays the first block (of the first region's pattern) and the second (a
    // copy of it with the planted bytes; positions past the count are
    // ignored) at their placements, compares them with `routine`, and
    // checks its answer against byte_loop_order's as `answer` promises and
    // that neither region changed. A read past either region faults on its
    // guard page. Throws FuzzFinding on a wrong answer; restores the regions
    // for the next call either way.
    void compare_and_check(CompareFunction routine, const char *routine_name, CompareAnswer answer,
                           std::size_t count, BlockPlacement first, BlockPlacement second,
                           const std::vector<PlantedByte> &planted);

private:
    std::size_t largest_count_;
    GuardedRegion first_;
    GuardedRegion second_;
    std::vector<unsigned char> first_pattern_;
    std::vector<unsigned char> second_pattern_;
};
