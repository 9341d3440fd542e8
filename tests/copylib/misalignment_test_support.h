// Shared by the tests of copy_sse2, copy_ssse3 and their offset handlers: a
// source and a destination in guarded pages, a copy check, and the
// threshold and processor conditions the tests run under.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "copylib/copylib.h"
#include "tests/support/guarded_region.h"

// A source region filled with a non-repeating pattern and a destination
// region filled with another (the sentinels), each with inaccessible pages on
// both sides. Blocks are placed by their start offset in their region.
class CopyArena {
public:
    explicit CopyArena(std::size_t size) : source_region_(size), destination_region_(size)
    {
        source_pristine_.resize(source_region_.size());
        destination_pristine_.resize(destination_region_.size());
        fill_pattern(source_pristine_, 1);
        fill_pattern(destination_pristine_, 2);
        std::copy(source_pristine_.begin(), source_pristine_.end(), source_region_.begin());
        std::copy(destination_pristine_.begin(), destination_pristine_.end(), destination_region_.begin());
    }

    // Usable bytes of each region (whole pages).
    std::size_t size() const { return source_region_.size(); }
    unsigned char *destination_at(std::size_t start) const { return destination_region_.begin() + start; }
    const unsigned char *source_at(std::size_t start) const { return source_region_.begin() + start; }

    // Runs copy(destination, source, count) and checks: the result is the
    // destination, the destination holds the source bytes, the source is
    // unchanged and the sentinels around the destination are untouched.
    // Puts the sentinels back for the next copy.
    template <class Copy>
    testing::AssertionResult check_copy(Copy &&copy, std::size_t destination_start, std::size_t source_start,
                                        std::size_t count)
    {
        unsigned char *const destination = destination_at(destination_start);
        const void *const result = copy(destination, source_at(source_start), std::uint64_t{count});
        const Window around_destination = window(destination_start, count);
        const Window around_source = window(source_start, count);
        testing::AssertionResult verdict = testing::AssertionSuccess();
        if (result != destination) {
            verdict = testing::AssertionFailure() << "returned " << result << ", not the destination";
        } else if (const auto bad = first_difference(destination, source_pristine_.data() + source_start, count);
                   bad < count) {
            verdict = testing::AssertionFailure() << "destination byte " << bad << " differs from the source";
        } else if (const auto bad = first_difference(source_region_.begin() + around_source.begin,
                                                     source_pristine_.data() + around_source.begin,
                                                     around_source.end - around_source.begin);
                   bad < around_source.end - around_source.begin) {
            verdict = testing::AssertionFailure()
                      << "source changed at byte " << static_cast<std::ptrdiff_t>(around_source.begin + bad) -
                                                          static_cast<std::ptrdiff_t>(source_start);
        } else if (const auto bad = first_sentinel_change(around_destination, destination_start, count);
                   bad != 0) {
            verdict = testing::AssertionFailure() << "sentinel changed at byte " << bad << " from the destination";
        }
        std::copy(destination_pristine_.data() + around_destination.begin,
                  destination_pristine_.data() + around_destination.end,
                  destination_region_.begin() + around_destination.begin);
        if (!verdict) {
            verdict << " (destination offset " << destination_start << ", source offset " << source_start
                    << ", count " << count << ")";
        }
        return verdict;
    }

private:
    static constexpr std::size_t sentinel_bytes = 64;

    struct Window {
        std::size_t begin;
        std::size_t end;
    };

    // The block and up to sentinel_bytes on each side, within the region.
    Window window(std::size_t start, std::size_t count) const
    {
        return Window{start > sentinel_bytes ? start - sentinel_bytes : 0,
                      std::min(size(), start + count + sentinel_bytes)};
    }

    static std::size_t first_difference(const unsigned char *a, const unsigned char *b, std::size_t count)
    {
        return static_cast<std::size_t>(std::mismatch(a, a + count, b).first - a);
    }

    // Position of the first changed sentinel relative to the destination
    // start (negative before it, 1-based past its end), 0 if none changed.
    std::ptrdiff_t first_sentinel_change(Window around, std::size_t start, std::size_t count) const
    {
        const unsigned char *const now = destination_region_.begin();
        const unsigned char *const before = destination_pristine_.data();
        const std::size_t below = start - around.begin;
        if (const auto bad = first_difference(now + around.begin, before + around.begin, below); bad < below) {
            return static_cast<std::ptrdiff_t>(bad) - static_cast<std::ptrdiff_t>(below);
        }
        const std::size_t end = start + count;
        const std::size_t above = around.end - end;
        if (const auto bad = first_difference(now + end, before + end, above); bad < above) {
            return static_cast<std::ptrdiff_t>(bad) + 1;
        }
        return 0;
    }

    GuardedRegion source_region_;
    GuardedRegion destination_region_;
    std::vector<unsigned char> source_pristine_;
    std::vector<unsigned char> destination_pristine_;
};

// Sets the non-temporal threshold for one scope; 0 stands for the default.
class ScopedThreshold {
public:
    explicit ScopedThreshold(std::uint64_t threshold)
        : previous_(get_nontemporal_threshold()), in_force_(set_nontemporal_threshold(threshold))
    {
    }
    ~ScopedThreshold() { set_nontemporal_threshold(previous_); }
    ScopedThreshold(const ScopedThreshold &) = delete;
    ScopedThreshold &operator=(const ScopedThreshold &) = delete;

    std::uint64_t in_force() const { return in_force_; }

private:
    std::uint64_t previous_;
    std::uint64_t in_force_;
};

inline bool processor_has_ssse3()
{
    return __builtin_cpu_supports("ssse3");
}
