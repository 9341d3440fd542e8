/*
 * Runs a copy routine between two memory regions and compares what it left behind with untouched
 * duplicates of both. The constructor fills the duplicates first and copies them into the regions,
 * so region and duplicate start out equal. Each check then looks at the block plus a margin on
 * both sides, reports the first mismatch it meets, and puts the destination window back so that
 * the next call starts from the same state.
 */
#include "tests/copylib/variant_copy_arena.h"

#include <algorithm>
#include <cstring>

namespace {

// Index of the first differing byte, or count if there is none.
std::size_t first_difference(const unsigned char *a, const unsigned char *b, std::size_t count)
{
    // Callers treat a result below count as a failure, so an empty range passes. The memcmp
    // settles the usual equal case quickly, and the bytewise search runs when there is a
    // difference to locate.
    if (count == 0 || std::memcmp(a, b, count) == 0) {
        return count;
    }
    return static_cast<std::size_t>(std::mismatch(a, a + count, b).first - a);
}

} // namespace

// The regions round up to whole pages, so the duplicates take their size from the regions and not
// from the argument. This relies on the regions being declared before the vectors.
VariantCopyArena::VariantCopyArena(std::size_t size)
    : source_region_(size),
      destination_region_(size),
      source_pristine_(source_region_.size()),
      destination_pristine_(destination_region_.size())
{
    fill_pattern(source_pristine_, 1);
    fill_pattern(destination_pristine_, 2);
    std::copy(source_pristine_.begin(), source_pristine_.end(), source_region_.begin());
    std::copy(destination_pristine_.begin(), destination_pristine_.end(), destination_region_.begin());
}

VariantCopyArena::Span VariantCopyArena::around(std::size_t offset, std::size_t count) const
{
    // Clipped to the region: offset 300 with count 10 gives 44 to 566, while offset 100 starts at
    // 0 because subtracting 256 would wrap around.
    return {offset > margin ? offset - margin : 0, std::min(size(), offset + count + margin)};
}

testing::AssertionResult VariantCopyArena::copy_and_check(CopyFunction copy, std::size_t destination_offset,
                                                          std::size_t source_offset, std::size_t count)
{
    unsigned char *const destination = destination_region_.begin() + destination_offset;
    const unsigned char *const source = source_region_.begin() + source_offset;
    void *const result = copy(destination, source, count);

    const Span source_window = around(source_offset, count);
    const Span destination_window = around(destination_offset, count);
    const unsigned char *const written = destination_region_.begin();
    const unsigned char *const read = source_region_.begin();
    testing::AssertionResult verdict = testing::AssertionSuccess();
    std::size_t bad = 0;
    if (result != destination) {
        verdict = testing::AssertionFailure() << "returned " << result << " instead of the destination";
    } else if ((bad = first_difference(destination, source_pristine_.data() + source_offset, count)) < count) {
        verdict = testing::AssertionFailure() << "destination byte " << bad << " is not the source byte";
    } else if (const std::size_t length = source_window.end - source_window.begin;
               (bad = first_difference(read + source_window.begin, source_pristine_.data() + source_window.begin,
                                       length)) < length) {
        verdict = testing::AssertionFailure()
                  << "source region changed at offset " << source_window.begin + bad;
    } else if (const std::size_t before = destination_offset - destination_window.begin;
               (bad = first_difference(written + destination_window.begin,
                                       destination_pristine_.data() + destination_window.begin, before)) < before) {
        // The index counts from the window start, so with 256 bytes before the block, index 255 is
        // reported as 1 byte before.
        verdict = testing::AssertionFailure() << "sentinel " << before - bad << " bytes before the destination changed";
    } else if (const std::size_t after = destination_window.end - (destination_offset + count);
               (bad = first_difference(written + destination_offset + count,
                                       destination_pristine_.data() + destination_offset + count, after)) < after) {
        verdict = testing::AssertionFailure() << "sentinel " << bad << " bytes after the destination changed";
    }
    // Done after a failure too, and limited to the window, so the cost follows the block size and
    // not the region size.
    std::copy(destination_pristine_.begin() + static_cast<std::ptrdiff_t>(destination_window.begin),
              destination_pristine_.begin() + static_cast<std::ptrdiff_t>(destination_window.end),
              destination_region_.begin() + destination_window.begin);
    if (!verdict) {
        verdict << " (destination offset " << destination_offset << ", source offset " << source_offset
                << ", count " << count << ")";
    }
    return verdict;
}
