#pragma once

#include <cstdint>

// Where the benchmark's blocks lie inside its one allocation. Both blocks
// start `offset` bytes past a 256-byte boundary, so source and destination
// share their alignment; the destination ends before the source begins.
struct BlockLayout {
    std::uintptr_t zero_base;   // start of the zeroed region, 256-byte aligned
    std::uint64_t zero_size;    // 2 x span bytes
    std::uintptr_t destination; // zero_base + offset
    std::uintptr_t source;      // (allocation + span) rounded up to 256, + offset
};

// span = count + offset + 256; the allocation holds 4 x span bytes.
std::uint64_t block_span(std::int64_t count, std::int64_t offset);
std::uint64_t allocation_size(std::int64_t count, std::int64_t offset);

// A pure function of the allocation's address, so that the guarantees can be
// checked for any address without allocating.
BlockLayout layout_blocks(std::uintptr_t allocation, std::int64_t count, std::int64_t offset);

// Byte i of the source is the digit i mod 10.
void fill_digits(unsigned char *source, std::int64_t count);

// 2000000000 / count, at most 1000000 and at least 2.
std::int64_t run_count(std::int64_t count);
