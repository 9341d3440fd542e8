/*
 * Judges one copy by comparing both live regions with unmodified vectors of their patterns. The
 * constructor fills those vectors and copies them into the regions; check_and_restore needs both
 * regions to hold their patterns before the copy runs, and puts the patterns back over the windows
 * it examines. The destination is compared with the pristine source, not the live one, so a copy
 * that altered its source cannot hide a wrong byte.
 */
#include "tests/support/copy_arena.h"

#include <algorithm>
#include <cstring>

namespace {

// Index of the first differing byte, or count if there is none. memcmp
// first: the sweeps compare many large blocks that are equal.
std::size_t first_difference(const unsigned char *a, const unsigned char *b, std::size_t count)
{
    // Equal blocks return count, so callers detect a difference with `result < count`. An empty
    // block is always equal.
    if (count == 0 || std::memcmp(a, b, count) == 0) {
        return count;
    }
    return static_cast<std::size_t>(std::mismatch(a, a + count, b).first - a);
}

// Byte `index` of a region as an index into the block at `start`: negative
// before the block.
std::ptrdiff_t relative_to(std::size_t index, std::size_t start)
{
    // Both sides become signed before subtracting: index 2997 with start 3000 gives -3, where
    // unsigned arithmetic would wrap.
    return static_cast<std::ptrdiff_t>(index) - static_cast<std::ptrdiff_t>(start);
}

} // namespace

// The vectors take their length from the regions, which round size up to whole pages. This depends
// on the regions being declared before the vectors, since members are initialized in declaration
// order.
CopyArena::CopyArena(std::size_t size)
    : source_region_(size),
      destination_region_(size),
      source_pristine_(source_region_.size()),
      destination_pristine_(destination_region_.size())
{
    // Different seeds keep a destination byte that was never written from systematically matching
    // the source.
    fill_pattern(source_pristine_, 1);
    fill_pattern(destination_pristine_, 2);
    std::copy(source_pristine_.begin(), source_pristine_.end(), source_region_.begin());
    std::copy(destination_pristine_.begin(), destination_pristine_.end(), destination_region_.begin());
}

CopyArena::Span CopyArena::around(std::size_t offset, std::size_t count) const
{
    // Offset 1000 and count 100 give [744, 1356). Offset 100 would give a begin below zero, so it
    // is cut to 0.
    return {offset > margin ? offset - margin : 0, std::min(size(), offset + count + margin)};
}

testing::AssertionResult CopyArena::check_and_restore(const void *result, std::size_t destination_offset,
                                                      std::size_t source_offset, std::size_t count)
{
    const unsigned char *const destination = destination_at(destination_offset);
    const Span source_window = around(source_offset, count);
    const Span destination_window = around(destination_offset, count);
    const std::size_t source_length = source_window.end - source_window.begin;
    testing::AssertionResult verdict = testing::AssertionSuccess();
    std::size_t bad = 0;
    if (result != destination) {
        verdict = testing::AssertionFailure() << "returned " << result << " instead of the destination";
    } else if ((bad = first_difference(destination, source_pristine_.data() + source_offset, count)) < count) {
        verdict = testing::AssertionFailure() << "destination[" << bad << "] is not source[" << bad << "]";
    } else if ((bad = first_difference(source_at(source_window.begin), source_pristine_.data() + source_window.begin,
                                       source_length)) < source_length) {
        // With source offset 3000 the window begins at 2744, so bad = 253 is byte 2997 and is
        // reported as source[-3].
        verdict = testing::AssertionFailure()
                  << "source[" << relative_to(source_window.begin + bad, source_offset) << "] changed";
    } else if (const std::size_t before = destination_offset - destination_window.begin;
               (bad = first_difference(destination_at(destination_window.begin),
                                       destination_pristine_.data() + destination_window.begin, before)) < before) {
        verdict = testing::AssertionFailure()
                  << "sentinel destination[" << relative_to(destination_window.begin + bad, destination_offset)
                  << "] changed";
    } else if (const std::size_t end = destination_offset + count, after = destination_window.end - end;
               (bad = first_difference(destination_at(end), destination_pristine_.data() + end, after)) < after) {
        // Here bad counts from the end of the block: count 100 and bad 0 name destination[100],
        // the first byte past it.
        verdict = testing::AssertionFailure() << "sentinel destination[" << count + bad << "] changed";
    }
    // A failed copy may have written anywhere in the window.
    std::copy(destination_pristine_.begin() + static_cast<std::ptrdiff_t>(destination_window.begin),
              destination_pristine_.begin() + static_cast<std::ptrdiff_t>(destination_window.end),
              destination_at(destination_window.begin));
    // On success the source window has just been found unchanged. Any earlier failure ends the
    // chain before that is known, so every failure restores it.
    if (!verdict) {
        // A copy that wrote its source is put right too.
        std::copy(source_pristine_.begin() + static_cast<std::ptrdiff_t>(source_window.begin),
                  source_pristine_.begin() + static_cast<std::ptrdiff_t>(source_window.end),
                  source_region_.begin() + source_window.begin);
        verdict << " (destination offset " << destination_offset << ", source offset " << source_offset
                << ", count " << count << ")";
    }
    return verdict;
}
