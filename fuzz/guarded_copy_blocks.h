// A source and a destination region, each between two inaccessible pages and
// filled with its own non-repeating pattern, and the differential check of one
// copy between them: the routine's result against a byte loop's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "copylib/copy_function.h"
#include "tests/support/guarded_region.h"

// Where one block sits in its region: `offset` bytes past a 64-byte boundary,
// next to the guard page below the region, or as near the guard page above it
// as that alignment allows (0 to 63 bytes from it).
struct BlockPlacement {
    std::size_t offset; // 0 to 63
    bool at_end;
};

// Where a span of `length` bytes at `placement` starts in a region of
// `region_size` bytes that starts on a page boundary.
std::size_t placed_start(std::size_t region_size, std::size_t length, BlockPlacement placement);

// The reference every copy and move is held to (a move's on a copy of its
// source block).
void byte_loop_copy(unsigned char *destination, const unsigned char *source, std::size_t count);

// Index of the first byte where the two differ; size when none does.
std::size_t first_difference(const unsigned char *a, const unsigned char *b, std::size_t size);

class GuardedCopyBlocks {
public:
    // Blocks of up to largest_count bytes at any placement.
    explicit GuardedCopyBlocks(std::size_t largest_count);

    std::size_t largest_count() const { return largest_count_; }

    static constexpr std::size_t whole_regions = ~std::size_t{0};

    // Copies count bytes with `copy` and checks that it returned the
    // destination, that the destination region now reads as a byte loop
    // would have left it (every block byte the source's, every other byte
    // untouched), and that the source region is unchanged: all of both
    // regions, or the blocks and `margin` bytes around them. A read or write
    // past either region faults on its guard page. Throws FuzzFinding on a
    // difference; restores the regions for the next copy either way.
    void copy_and_check(CopyFunction copy, const char *routine_name, std::size_t count, BlockPlacement destination,
                        BlockPlacement source, std::size_t margin = whole_regions);

private:
    std::size_t block_start(const GuardedRegion &region, std::size_t count, BlockPlacement placement) const;
    void restore(std::size_t destination_start, std::size_t count);

    std::size_t largest_count_;
    GuardedRegion source_;
    GuardedRegion destination_;
    std::vector<unsigned char> source_pattern_;
    std::vector<unsigned char> destination_pattern_;
    std::vector<unsigned char> expected_; // the destination region after a byte loop's copy
};
