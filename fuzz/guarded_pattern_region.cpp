/*
 * Runs a move or fill on a patterned region and compares the bytes it leaves with a reference
 * result. Three buffers cooperate: the live region, the untouched pattern, and the expected bytes,
 * which a byte loop updates before the routine runs. Between calls all three hold the same
 * pattern, so each check must end by restoring the other two.
 */
#include "fuzz/guarded_pattern_region.h"

#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "fuzz/guarded_copy_blocks.h"

namespace {

// Not traced for coverage: its one loop would cost more than the fill under
// test.
#if defined(__clang__)
[[clang::no_sanitize("coverage")]]
#endif
void byte_loop_set(unsigned char *destination, unsigned char value, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) destination[i] = value;
}

// Signed, so that a stray write before the block reads as negative: offset 95 with the block at
// 100 gives -5.
long long block_byte(std::size_t offset, std::size_t block_start)
{
    return static_cast<long long>(offset) - static_cast<long long>(block_start);
}

} // namespace

// The pattern takes its size from region_.size(), which may exceed the requested size, so region_
// must stay declared before pattern_.
GuardedPatternRegion::GuardedPatternRegion(std::size_t size, std::size_t largest_count)
    : region_(size), pattern_(region_.size()), source_copy_(largest_count)
{
    fill_pattern(pattern_, 3);
    std::memcpy(region_.begin(), pattern_.data(), pattern_.size());
    expected_ = pattern_;
}

GuardedPatternRegion::Difference GuardedPatternRegion::check_and_restore(std::size_t begin, std::size_t end,
                                                                         std::size_t margin)
{
    const std::size_t from = begin - std::min(begin, margin);
    // Comparing the room left with the margin avoids computing end + margin, which would wrap for
    // whole_region. With size 8192, end 8000 and margin 256, the 192 bytes left make the window
    // stop at 8192.
    const std::size_t to = size() - end <= margin ? size() : end + margin;
    Difference difference;
    difference.offset = from + first_difference(at(from), expected_.data() + from, to - from);
    // With no difference first_difference returns the window's length, which puts offset exactly
    // at to.
    difference.found = difference.offset != to;
    if (difference.found) {
        difference.actual = *at(difference.offset);
        difference.expected = expected_[difference.offset];
    }
    const std::size_t restore_from = difference.found ? 0 : from;
    const std::size_t restore_to = difference.found ? size() : to;
    std::memcpy(at(restore_from), pattern_.data() + restore_from, restore_to - restore_from);
    std::memcpy(expected_.data() + restore_from, pattern_.data() + restore_from, restore_to - restore_from);
    return difference;
}

void GuardedPatternRegion::move_and_check(CopyFunction move, const char *routine_name, std::size_t count,
                                          std::size_t to, std::size_t from, std::size_t margin)
{
    // The source block is read from the pattern, which equals the region at this point, and goes
    // through source_copy_ so that overlap cannot alter it. count must not exceed largest_count,
    // the size of that buffer.
    byte_loop_copy(source_copy_.data(), pattern_.data() + from, count);
    byte_loop_copy(expected_.data() + to, source_copy_.data(), count);

    const void *const result = move(at(to), at(from), count);

    // Restoring comes before both checks because a failed one throws, and the next call needs the
    // pattern back.
    const Difference wrong = check_and_restore(std::min(to, from), std::max(to, from) + count, margin);
    FUZZ_CHECK(result == at(to), routine_name, " count ", count, " destination offset ", to, " source offset ", from,
               ": returned ", result, " instead of the destination ", static_cast<const void *>(at(to)));
    FUZZ_CHECK(!wrong.found, routine_name, " count ", count, " destination offset ", to, " source offset ", from,
               ": region byte ", wrong.offset, " (destination block byte ", block_byte(wrong.offset, to), ") is ",
               wrong.actual, ", a byte loop on a copy of the source leaves ", wrong.expected);
}

void GuardedPatternRegion::set_and_check(SetFunction set, const char *routine_name, int value, std::size_t count,
                                         std::size_t to, std::size_t margin)
{
    // Only the low byte is expected, so 261 stores 5, while the routine receives the whole int.
    byte_loop_set(expected_.data() + to, static_cast<unsigned char>(value), count);

    const void *const result = set(at(to), value, count);

    const Difference wrong = check_and_restore(to, to + count, margin);
    FUZZ_CHECK(result == at(to), routine_name, " value ", value, " count ", count, " destination offset ", to,
               ": returned ", result, " instead of the destination ", static_cast<const void *>(at(to)));
    FUZZ_CHECK(!wrong.found, routine_name, " value ", value, " count ", count, " destination offset ", to,
               ": region byte ", wrong.offset, " (block byte ", block_byte(wrong.offset, to), ") is ", wrong.actual,
               ", a byte loop leaves ", wrong.expected);
}
