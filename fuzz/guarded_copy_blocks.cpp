/*
 * Runs a copy routine between two guarded regions and compares the outcome with a plain byte loop.
 * The regions start out holding known patterns, and expected_ models the destination region. Each
 * check places both blocks, applies the copy to the model and then to the real memory, and
 * compares the blocks with their surroundings. The regions and the model carry over from one check
 * to the next, so they are put back to the patterns before any failure is thrown.
 */
#include "fuzz/guarded_copy_blocks.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "fuzz/fuzz_check.h"

namespace {

// The step between possible starts of a block placed at the end, and the unit of spare room in
// each region.
constexpr std::size_t alignment = 64;

} // namespace

// Not traced for coverage: its one loop would cost more than the copy under
// test.
#if defined(__clang__)
[[clang::no_sanitize("coverage")]]
#endif
void byte_loop_copy(unsigned char *destination, const unsigned char *source, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) destination[i] = source[i];
}

// The library's comparison first: it runs uninstrumented, at full speed.
std::size_t first_difference(const unsigned char *a, const unsigned char *b, std::size_t size)
{
    // Returning size means the blocks are equal, which callers test for; it also guarantees that
    // the mismatch below finds a byte before the end.
    if (std::memcmp(a, b, size) == 0) return size;
    return static_cast<std::size_t>(std::mismatch(a, a + size, b).first - a);
}

// Turns a placement into a start offset within the region. For a block at the end, offset + length
// must not exceed region_size, or the unsigned subtractions wrap.
std::size_t placed_start(std::size_t region_size, std::size_t length, BlockPlacement placement)
{
    if (!placement.at_end) return placement.offset;
    // The highest start with this alignment whose span still fits; the
    // region starts on a page boundary, so offsets are alignments.
    const std::size_t highest = region_size - length;
    // Region 4096, length 100, offset 3: highest is 3996, 3993 / 64 gives 62, and the start is 62
    // * 64 + 3 = 3971. The block ends at 4071, and one step higher would pass the end.
    return (highest - placement.offset) / alignment * alignment + placement.offset;
}

// The spare 128 bytes leave room for offsets below 64 at either end, even with the largest count.
// The patterns take their size from the regions, so the regions must be declared before them in
// the class.
GuardedCopyBlocks::GuardedCopyBlocks(std::size_t largest_count)
    : largest_count_(largest_count),
      source_(largest_count + 2 * alignment),
      destination_(largest_count + 2 * alignment),
      source_pattern_(source_.size()),
      destination_pattern_(destination_.size())
{
    // A copy that moves nothing is noticed just where the two patterns differ, hence the different
    // second arguments.
    fill_pattern(source_pattern_, 1);
    fill_pattern(destination_pattern_, 2);
    std::memcpy(source_.begin(), source_pattern_.data(), source_pattern_.size());
    std::memcpy(destination_.begin(), destination_pattern_.data(), destination_pattern_.size());
    expected_ = destination_pattern_;
}

std::size_t GuardedCopyBlocks::block_start(const GuardedRegion &region, std::size_t count,
                                           BlockPlacement placement) const
{
    return placed_start(region.size(), count, placement);
}

// Resets the block in both the destination and its model, so the cost follows the count rather
// than the region size.
void GuardedCopyBlocks::restore(std::size_t destination_start, std::size_t count)
{
    std::memcpy(destination_.begin() + destination_start, destination_pattern_.data() + destination_start, count);
    std::memcpy(expected_.data() + destination_start, destination_pattern_.data() + destination_start, count);
}

void GuardedCopyBlocks::copy_and_check(CopyFunction copy, const char *routine_name, std::size_t count,
                                       BlockPlacement destination, BlockPlacement source, std::size_t margin)
{
    const std::size_t to = block_start(destination_, count, destination);
    const std::size_t from = block_start(source_, count, source);
    unsigned char *const destination_block = destination_.begin() + to;
    const unsigned char *const source_block = source_.begin() + from;
    // Read from the pattern rather than the source region, so a routine that damages its source
    // cannot change what is expected.
    byte_loop_copy(expected_.data() + to, source_pattern_.data() + from, count);

    const void *const result = copy(destination_block, source_block, count);

    // The checked spans: the blocks and `margin` bytes either side, within the regions.
    const auto span_start = [&](std::size_t start) { return start - std::min(start, margin); };
    // Subtracts instead of adding first, so a huge margin cannot overflow. With size 4096, start
    // 3971 and count 100, 25 bytes remain: margin 64 ends the span at 4096, margin 10 at 4081.
    const auto span_end = [&](std::size_t start, std::size_t size) {
        return size - start - count <= margin ? size : start + count + margin;
    };
    const std::size_t checked_to = span_start(to);
    const std::size_t checked_to_end = span_end(to, expected_.size());
    const std::size_t checked_from = span_start(from);
    const std::size_t checked_from_end = span_end(from, source_pattern_.size());
    const std::size_t wrong_destination =
        checked_to + first_difference(destination_.begin() + checked_to, expected_.data() + checked_to,
                                      checked_to_end - checked_to);
    const std::size_t wrong_source =
        checked_from + first_difference(source_.begin() + checked_from, source_pattern_.data() + checked_from,
                                        checked_from_end - checked_from);
    const bool copied = wrong_destination == checked_to_end;
    const bool source_kept = wrong_source == checked_from_end;
    // Read before the restore below overwrites the evidence.
    const unsigned wrong_value = copied ? 0u : destination_.begin()[wrong_destination];
    const unsigned expected_value = copied ? 0u : expected_[wrong_destination];
    // The next copy starts from the patterns again: after a correct copy only
    // the block differs from them.
    restore(to, count);
    // After a wrong copy, stray bytes may lie outside the block, so the whole region is rewritten;
    // the model changed in the block alone.
    if (!copied) std::memcpy(destination_.begin(), destination_pattern_.data(), destination_pattern_.size());
    if (!source_kept) std::memcpy(source_.begin(), source_pattern_.data(), source_pattern_.size());

    // These checks throw, so they wait until the regions are restored and the object can be used
    // again.
    FUZZ_CHECK(result == destination_block, routine_name, " count ", count, " destination offset ", to,
               " source offset ", from, ": returned ", result, " instead of the destination ",
               static_cast<const void *>(destination_block));
    // The block byte is computed signed because a stray write may lie before the block: region
    // byte 60 with the block at 64 is reported as -4.
    FUZZ_CHECK(copied, routine_name, " count ", count, " destination offset ", to, " source offset ", from,
               ": destination region byte ", wrong_destination, " (block byte ",
               static_cast<long long>(wrong_destination) - static_cast<long long>(to), ") is ", wrong_value,
               ", a byte loop leaves ", expected_value);
    FUZZ_CHECK(source_kept, routine_name, " count ", count, " destination offset ", to,
               " source offset ", from, ": source region byte ", wrong_source, " changed");
}
