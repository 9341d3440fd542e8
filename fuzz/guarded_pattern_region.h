// One region between two inaccessible pages, filled with a non-repeating
// pattern, and the differential checks of routines that write inside the
// region they read: a move (both blocks in the region) against a byte loop on
// a copy of its source block, a fill against a byte loop.
#pragma once

#include <cstddef>
#include <vector>

#include "copylib/copy_function.h"
#include "copylib/set_function.h"
#include "tests/support/guarded_region.h"

class GuardedPatternRegion {
public:
    // Blocks of up to largest_count bytes; at least `size` usable bytes
    // (whole pages).
    GuardedPatternRegion(std::size_t size, std::size_t largest_count);

    std::size_t size() const { return region_.size(); }
    unsigned char *at(std::size_t offset) const { return region_.begin() + offset; }

    static constexpr std::size_t whole_region = ~std::size_t{0};

    // Moves count bytes from offset `from` to offset `to` with `move` and
    // checks that it returned the destination and that the region now reads
    // as a byte loop on a copy of the source block would have left it: all
    // of it, or the blocks and `margin` bytes around them. A read or write
    // past the region faults on its guard page. Throws FuzzFinding on a
    // difference; restores the region for the next call either way.
    void move_and_check(CopyFunction move, const char *routine_name, std::size_t count, std::size_t to,
                        std::size_t from, std::size_t margin = whole_region);

    // The same for a fill of count bytes at `to` with `value`, against a
    // byte loop storing the value's low byte.
    void set_and_check(SetFunction set, const char *routine_name, int value, std::size_t count, std::size_t to,
                       std::size_t margin = whole_region);

private:
    struct Difference {
        bool found = false;
        std::size_t offset = 0; // the first wrong byte, from the region's start
        unsigned actual = 0;    // what the routine left there
        unsigned expected = 0;  // what the reference left
    };

    // Compares [begin, end) and `margin` bytes either side (within the
    // region) with the expected bytes, then restores both: over that window
    // after a match, over the whole region after a difference.
    Difference check_and_restore(std::size_t begin, std::size_t end, std::size_t margin);

    GuardedRegion region_;
    std::vector<unsigned char> pattern_;
    std::vector<unsigned char> expected_;      // the region after the reference's call
    std::vector<unsigned char> source_copy_;   // a move's source block, read before any write
};
