// The preload library's overlap test against the plain two-interval
// predicate: [destination, destination + count) and [source, source + count)
// share a byte. Blocks lie in the lower half of the address space (all of
// x86-64 user space); a count of 0 is left out, since either answer sends
// the call to a routine that copies nothing.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "preload/blocks_overlap.h"

namespace {

constexpr unsigned __int128 address_space_half = static_cast<unsigned __int128>(1) << 63;

bool intervals_share_a_byte(std::uint64_t destination, std::uint64_t source, std::uint64_t count)
{
    const unsigned __int128 d = destination;
    const unsigned __int128 s = source;
    return d < s + count && s < d + count;
}

} // namespace

int fuzz_blocks_overlap(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto destination = input.number<std::uint64_t>() >> 1;
    // Mostly a count and a distance of similar size, where the answer turns.
    const std::uint64_t count = input.flag() ? input.number<std::uint16_t>() : input.number<std::uint64_t>() >> 1;
    const std::uint64_t distance = input.flag() ? count + static_cast<std::int8_t>(input.byte())
                                                : input.number<std::uint64_t>() >> 1;
    const std::uint64_t source = input.flag() ? destination + distance : destination - distance;
    if (count == 0 || destination + static_cast<unsigned __int128>(count) > address_space_half ||
        source + static_cast<unsigned __int128>(count) > address_space_half) {
        return 0;
    }
    const bool expected = intervals_share_a_byte(destination, source, count);
    const bool said = blocks_overlap(reinterpret_cast<const void *>(destination),
                                     reinterpret_cast<const void *>(source), count);
    FUZZ_CHECK(said == expected, "destination ", destination, " source ", source, " count ", count, ": said ",
               said ? "overlap" : "disjoint");
    return 0;
}
