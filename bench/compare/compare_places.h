// Where the compare benchmarks' blocks lie and what they hold, apart from the
// harness so that the tests can take it apart: the first block is the
// source side of the memory, the second a copy of it on the destination
// side with one byte changed at the call's first difference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/compare/compare_calls.h"
#include "bench/compare/compare_pool_store.h"
#include "copylib/compare_function.h"

// Where the first difference of a fixed-size case lies.
enum class DifferencePlace { equal, first, middle, last };
inline constexpr DifferencePlace difference_places[] = {DifferencePlace::equal, DifferencePlace::first,
                                                        DifferencePlace::middle, DifferencePlace::last};

// "equal", "first", "middle", "last": the names in the benchmarks' names.
const char *difference_place_name(DifferencePlace place);

// The byte index of the first difference in a block of `count` bytes; count
// when the blocks are equal (and for a count of 0).
std::uint32_t difference_at(DifferencePlace place, std::uint32_t count);

// Makes `second` a copy of `first` over count bytes, then changes the byte at
// `difference` (none when it is count).
void prepare_pair(const unsigned char *first, unsigned char *second, std::uint32_t count, std::uint32_t difference);

// The routine's answer agrees with the bytes: the sign of the first differing
// bytes when `ordered`, else only whether they differ.
bool answers_rightly(CompareFunction routine, bool ordered, const unsigned char *first, const unsigned char *second,
                     std::uint32_t count);

// One call of a pool replay with its blocks placed.
struct PlacedCompare {
    const unsigned char *first;
    const unsigned char *second;
    std::uint32_t size;
};

// The calls of one replay: from `next` in the sequence (cyclically) as many
// as the pool's budget holds one after another from the halves' start (at
// least one, at most the whole sequence); each pair prepared. `next` moves
// past them. With `flush`, the blocks' lines are flushed from the caches
// afterwards.
void place_window(const std::vector<CompareCall> &calls, std::uint64_t &next, const ComparePool &pool,
                  bool flush, std::vector<PlacedCompare> &placed);

// Flushes the blocks' lines from the caches.
void flush_window(const std::vector<PlacedCompare> &placed);
