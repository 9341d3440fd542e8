/*
 * Tests the low four bits of the count, largest first, advancing one negative index past each
 * move; a zero count moves nothing.
 */
#include "copylib/variants/misalignment/copy_remainder.h"

#include "copylib/variants/fixed_moves.h"

void *copy_remainder(unsigned char *destination_end, const unsigned char *source_end, std::uint64_t count,
                     void *result)
{
    // One index from -count up to 0, relative to both ends.
    auto index = -static_cast<std::int64_t>(count);
    // A count of 13 moves 8 bytes at -13, 4 at -5 and 1 at -1.
    if (count & 8) { move_bytes<8>(destination_end + index, source_end + index); index += 8; }
    if (count & 4) { move_bytes<4>(destination_end + index, source_end + index); index += 4; }
    if (count & 2) { move_bytes<2>(destination_end + index, source_end + index); index += 2; }
    if (count & 1) { move_bytes<1>(destination_end + index, source_end + index); }
    return result;
}
