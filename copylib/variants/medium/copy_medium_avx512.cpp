// copy_medium_avx512: the medium path with 64-byte moves (their registers
// and why: avx512_medium_moves.h).
#include "copylib/variants/medium/avx512_medium_moves.h"
#include "copylib/variants/medium/medium_copy.h"
#include "copylib/variants/variants.h"

// The 512-bit values exist only inside the assembly, so the large path needs no separate noinline
// function as in copy_medium_avx.
extern "C" [[gnu::target("avx512f"), gnu::flatten]] void *copy_medium_avx512(void *destination,
                                                                               const void *source,
                                                                               std::uint64_t count)
{
    // Below 64 bytes count - span would wrap, and the last vector would start before the block.
    if (count < 64) {
        return copy_short(destination, source, count);
    }
    // A count of 300 takes three vectors from each end, the second group starting at byte 108.
    medium_copy::copy_from_64_bytes<medium_copy::Avx512Moves>(static_cast<unsigned char *>(destination),
                                                              static_cast<const unsigned char *>(source), count);
    return destination;
}
