/*
 * Builds pairs of blocks with a known first difference, packs them into a window within the pool's
 * budget, and checks a routine's answer against a plain byte loop. Windows follow each other
 * through the sequence by way of the caller's `next`.
 */
#include "bench/compare/compare_places.h"

#include <emmintrin.h>

#include <cstring>

const char *difference_place_name(DifferencePlace place)
{
    switch (place) {
    case DifferencePlace::equal: return "equal";
    case DifferencePlace::first: return "first";
    case DifferencePlace::middle: return "middle";
    case DifferencePlace::last: return "last";
    }
    return "";
}

std::uint32_t difference_at(DifferencePlace place, std::uint32_t count)
{
    if (count == 0) return 0;
    switch (place) {
    case DifferencePlace::equal: return count;
    case DifferencePlace::first: return 0;
    case DifferencePlace::middle: return count / 2;
    case DifferencePlace::last: return count - 1;
    }
    return count;
}

void prepare_pair(const unsigned char *first, unsigned char *second, std::uint32_t count, std::uint32_t difference)
{
    if (count != 0) std::memcpy(second, first, count);
    // The XOR is never 0, so the byte does differ. It flips the top bit as well: 0x05 becomes
    // 0x84, and a routine comparing signed bytes would get the sign wrong.
    if (difference < count) second[difference] = static_cast<unsigned char>(first[difference] ^ 0x81);
}

bool answers_rightly(CompareFunction routine, bool ordered, const unsigned char *first, const unsigned char *second,
                     std::uint32_t count)
{
    int expected = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (first[i] != second[i]) {
            expected = first[i] < second[i] ? -1 : 1;
            break;
        }
    }
    const int result = routine(first, second, count);
    // Only the sign is compared, as a routine may return any magnitude.
    if (ordered) return (result > 0) - (result < 0) == expected;
    return (result != 0) == (expected != 0);
}

namespace {

void flush_lines(const unsigned char *block, std::uint32_t size)
{
    constexpr std::uintptr_t line = 64;
    const auto begin = reinterpret_cast<std::uintptr_t>(block) & ~(line - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(block) + size;
    for (std::uintptr_t at = begin; at < end; at += line) _mm_clflush(reinterpret_cast<const void *>(at));
}

} // namespace

void place_window(const std::vector<CompareCall> &calls, std::uint64_t &next, const ComparePool &pool, bool flush,
                  std::vector<PlacedCompare> &placed)
{
    placed.clear();
    std::uint64_t slot = 0;
    while (placed.size() < calls.size()) {
        const CompareCall &call = calls[next];
        // The first call is placed whatever its room, so a window is never empty for a non-empty
        // sequence; the pool's capacity has to hold it.
        if (!placed.empty() && slot + call.room > pool.budget) break;
        const unsigned char *first = pool.first_blocks + slot + call.first_offset;
        unsigned char *second = pool.second_blocks + slot + call.second_offset;
        prepare_pair(first, second, call.size, call.difference);
        placed.push_back({first, second, call.size});
        slot += call.room;
        next = next + 1 == calls.size() ? 0 : next + 1;
    }
    if (flush) flush_window(placed);
}

void flush_window(const std::vector<PlacedCompare> &placed)
{
    for (const PlacedCompare &call : placed) {
        flush_lines(call.first, call.size);
        flush_lines(call.second, call.size);
    }
    // Waits for the flushes to finish before a timing can start.
    _mm_mfence();
}
