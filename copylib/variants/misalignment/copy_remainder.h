// The last step of every offset handler: the 0 to 15 bytes after the blocks.
#pragma once

#include <cstdint>

// Copies the `count` bytes that end at destination_end and source_end, with
// general-purpose moves of 8, 4, 2 and 1 bytes at ascending addresses, and
// returns result. Reads exactly the source bytes it copies.
void *copy_remainder(unsigned char *destination_end, const unsigned char *source_end, std::uint64_t count,
                     void *result);
