/*
 * Checks a routine that writes in place by comparing the live region with expected_, which the
 * test has edited to show the intended effect. Both start equal to pristine_, and
 * check_and_restore copies it back over the window in each. Changes outside that window are
 * neither compared nor undone, so [begin, end) must cover what the test edits.
 */
#include "tests/support/reference_region.h"

#include <algorithm>
#include <cstring>

ReferenceRegion::ReferenceRegion(std::size_t size) : region_(size), pristine_(region_.size())
{
    fill_pattern(pristine_, 3);
    expected_ = pristine_;
    std::copy(pristine_.begin(), pristine_.end(), region_.begin());
}

testing::AssertionResult ReferenceRegion::check_and_restore(std::size_t begin, std::size_t end, std::size_t origin)
{
    const std::size_t from = begin > margin ? begin - margin : 0;
    const std::size_t to = std::min(size(), end + margin);
    testing::AssertionResult verdict = testing::AssertionSuccess();
    if (std::memcmp(at(from), expected_.data() + from, to - from) != 0) {
        // mismatch counts from the window's start; adding from turns that into a region index.
        const std::size_t bad =
            static_cast<std::size_t>(std::mismatch(at(from), at(to), expected_.data() + from).first - at(from)) + from;
        verdict = testing::AssertionFailure()
                  << "byte " << static_cast<std::ptrdiff_t>(bad) - static_cast<std::ptrdiff_t>(origin)
                  << " from the destination is " << int{*at(bad)} << ", not " << int{expected_[bad]};
    }
    std::copy(pristine_.begin() + static_cast<std::ptrdiff_t>(from), pristine_.begin() + static_cast<std::ptrdiff_t>(to),
              at(from));
    std::copy(pristine_.begin() + static_cast<std::ptrdiff_t>(from), pristine_.begin() + static_cast<std::ptrdiff_t>(to),
              expected_.begin() + static_cast<std::ptrdiff_t>(from));
    return verdict;
}
