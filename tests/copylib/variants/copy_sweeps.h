// The sweeps the copy tests share: alignment pairs modulo 64, every count of a
// list at every pair under each of a few thresholds, and blocks placed next
// to guard pages.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "copylib/copy_function.h"
#include "tests/copylib/scoped_threshold.h"
#include "tests/support/copy_arena.h"

// A threshold for a sweep. 0 restores the library default.
struct Threshold {
    const char *name;
    std::uint64_t bytes;
};
inline constexpr Threshold default_threshold{"default", 0};

// Destination and source offsets from a 64-byte boundary.
struct AlignmentPair {
    std::size_t destination;
    std::size_t source;
};

inline std::vector<AlignmentPair> every_alignment_pair()
{
    std::vector<AlignmentPair> pairs;
    for (std::size_t destination = 0; destination < 64; ++destination) {
        for (std::size_t source = 0; source < 64; ++source) {
            pairs.push_back({destination, source});
        }
    }
    return pairs;
}

// Each destination offset with a congruent source and with a scattered one.
inline std::vector<AlignmentPair> two_sources_per_destination_offset()
{
    std::vector<AlignmentPair> pairs;
    for (std::size_t destination = 0; destination < 64; ++destination) {
        pairs.push_back({destination, destination});
        pairs.push_back({destination, (destination * 37 + 5) % 64});
    }
    return pairs;
}

// Every count at every pair under each threshold; stops at the first wrong copy.
inline void sweep(CopyArena &arena, CopyFunction copy, std::initializer_list<Threshold> thresholds,
                  const std::vector<AlignmentPair> &pairs, const std::vector<std::size_t> &counts)
{
    for (const Threshold &threshold : thresholds) {
        SCOPED_TRACE(testing::Message() << "threshold " << threshold.name);
        const ScopedThreshold in_force(threshold.bytes);
        for (const std::size_t count : counts) {
            for (const AlignmentPair &pair : pairs) {
                ASSERT_TRUE(arena.copy_and_check(copy, CopyArena::margin + pair.destination,
                                                 CopyArena::margin + pair.source, count));
            }
        }
    }
}

// Blocks against inaccessible pages. Each block is placed 0 to 15 bytes from
// the guard page below or above its region, with every pairing of source and
// destination distance: a copy that writes one byte beyond its destination,
// or reads beyond what it may read, faults at once.
inline constexpr std::size_t guard_region_size = 16384;
inline constexpr std::size_t guard_gaps = 16;

inline void sweep_next_to_guard_pages(CopyArena &arena, CopyFunction copy, const std::vector<std::size_t> &counts)
{
    struct Placement {
        const char *name;
        bool source_at_end;
        bool destination_at_end;
    };
    static constexpr Placement placements[] = {
        {"both at the start", false, false},
        {"both at the end", true, true},
        {"source at the end, destination at the start", true, false},
        {"source at the start, destination at the end", false, true},
    };
    // The start of a block of count bytes, gap bytes from the guard page.
    const auto block_offset = [](bool at_end, std::size_t count, std::size_t gap) {
        return at_end ? guard_region_size - count - gap : gap;
    };
    ASSERT_EQ(arena.size(), guard_region_size);
    for (const Placement &placement : placements) {
        SCOPED_TRACE(placement.name);
        for (const std::size_t count : counts) {
            for (std::size_t source_gap = 0; source_gap < guard_gaps && count + source_gap <= guard_region_size;
                 ++source_gap) {
                for (std::size_t destination_gap = 0;
                     destination_gap < guard_gaps && count + destination_gap <= guard_region_size; ++destination_gap) {
                    ASSERT_TRUE(arena.copy_and_check(copy,
                                                     block_offset(placement.destination_at_end, count, destination_gap),
                                                     block_offset(placement.source_at_end, count, source_gap), count));
                }
            }
        }
    }
}
