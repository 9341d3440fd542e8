// A source and a destination region, each in guarded pages and filled with
// its own non-repeating pattern, and the check that one copy between them
// did exactly what it should.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "copylib/copy_function.h"
#include "tests/support/guarded_region.h"

class VariantCopyArena {
public:
    // Both regions hold at least `size` bytes (whole pages).
    explicit VariantCopyArena(std::size_t size);

    std::size_t size() const { return source_region_.size(); }

    // Copies count bytes from source offset to destination offset (offsets
    // into the regions) and checks that: the result is the destination; the
    // destination holds the source bytes; the source and the bytes around it
    // are unchanged; the sentinel bytes on both sides of the destination are
    // untouched. Restores the destination region for the next copy.
    testing::AssertionResult copy_and_check(CopyFunction copy, std::size_t destination_offset,
                                            std::size_t source_offset, std::size_t count);

    // Checked bytes on each side of a block: past any vector width a variant
    // uses, so an overlong move shows up.
    static constexpr std::size_t margin = 256;

private:
    struct Span {
        std::size_t begin;
        std::size_t end;
    };
    Span around(std::size_t offset, std::size_t count) const;

    GuardedRegion source_region_;
    GuardedRegion destination_region_;
    std::vector<unsigned char> source_pristine_;
    std::vector<unsigned char> destination_pristine_;
};
