// A source and a destination region for copy tests, each in guarded pages and
// filled with its own non-repeating pattern, and the check that one copy
// between them did exactly what it should.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/guarded_region.h"

class CopyArena {
public:
    // Both regions hold at least `size` bytes (whole pages).
    explicit CopyArena(std::size_t size);

    std::size_t size() const { return source_region_.size(); }
    unsigned char *destination_at(std::size_t offset) const { return destination_region_.begin() + offset; }
    const unsigned char *source_at(std::size_t offset) const { return source_region_.begin() + offset; }

    // Runs copy(destination, source, count) between the given offsets of the
    // two regions and checks that: the result is the destination; the
    // destination holds the source bytes; the source and the margin around it
    // are unchanged; the margin on both sides of the destination is
    // untouched. A failure names the first wrong byte. Restores both regions
    // for the next copy.
    template <class Copy>
    testing::AssertionResult copy_and_check(Copy &&copy, std::size_t destination_offset, std::size_t source_offset,
                                            std::size_t count)
    {
        const void *const result =
            copy(destination_at(destination_offset), source_at(source_offset), std::uint64_t{count});
        return check_and_restore(result, destination_offset, source_offset, count);
    }

    // Checked bytes on each side of a block (within the region): past any
    // vector width a variant uses, so an overlong move shows up.
    static constexpr std::size_t margin = 256;

private:
    struct Span {
        std::size_t begin;
        std::size_t end;
    };
    Span around(std::size_t offset, std::size_t count) const;
    testing::AssertionResult check_and_restore(const void *result, std::size_t destination_offset,
                                               std::size_t source_offset, std::size_t count);

    GuardedRegion source_region_;
    GuardedRegion destination_region_;
    std::vector<unsigned char> source_pristine_;
    std::vector<unsigned char> destination_pristine_;
};
