// One guarded region for tests of routines that write inside it (overlapping
// moves, fills), filled with a non-repeating pattern, and a plain copy of it
// that a test changes the way the routine should have changed the region.
// The check compares a window around what the routine may touch and puts
// both back to the pattern.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "tests/support/guarded_region.h"

class ReferenceRegion {
public:
    // At least `size` usable bytes (whole pages).
    explicit ReferenceRegion(std::size_t size);

    std::size_t size() const { return region_.size(); }
    unsigned char *at(std::size_t offset) const { return region_.begin() + offset; }
    // What the region should hold: starts as the pattern.
    unsigned char *expected_at(std::size_t offset) { return expected_.data() + offset; }

    // Compares the region with the expected bytes over [begin, end) widened
    // by margin on each side (within the region), names the first wrong byte
    // relative to `origin`, then restores the pattern over that window in
    // both.
    testing::AssertionResult check_and_restore(std::size_t begin, std::size_t end, std::size_t origin);

    // Checked bytes on each side: past any vector width a routine uses.
    static constexpr std::size_t margin = 256;

private:
    GuardedRegion region_;
    std::vector<unsigned char> pristine_;
    std::vector<unsigned char> expected_;
};
