/*
 * Times one routine on one pair of blocks and checks what it left. The destination is cleared, the
 * timed loop copies, and only a destination that matches its source lets the rates be reported.
 */
#include "bench/offsets/time_copy.h"

#include <algorithm>
#include <cstring>

#include "bench/memory/copy_blocks.h"
#include "driver/read_timestamp.h"

namespace {

constexpr std::uint64_t stream_overhang = 64;

bool destination_holds_source(const unsigned char *destination, const unsigned char *source, std::uint64_t count)
{
    return std::memcmp(destination, source, count) == 0;
}

} // namespace

std::uint64_t block_room(std::uint64_t count)
{
    // A count of 4096 asks for 4096 + 64 + 64 = 4224 bytes.
    return count + largest_offset + stream_overhang;
}

void time_copy(benchmark::State &state, const CopyRoutine &routine, const CopyCase &copy_case)
{
    const CopyBlocks &blocks = blocks_with_room(block_room(copy_case.count));
    unsigned char *destination = blocks.destination(copy_case.offsets.destination);
    const unsigned char *source = blocks.source(copy_case.offsets.source);
    const std::uint64_t count = copy_case.count;
    // Opaque to the compiler: the call can be neither inlined nor dropped.
    CopyFunction copy = routine.copy;
    benchmark::DoNotOptimize(copy);
    // Cleared, so that the check below sees this routine's work and not the
    // previous routine's.
    std::memset(destination, 0, count);

    // Two readings around the whole loop, so the counter's own cost is spread over all iterations.
    const std::uint64_t start = read_timestamp();
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy(destination, source, count));
        benchmark::ClobberMemory();
    }
    const std::uint64_t ticks = read_timestamp() - start;

    // The comparison stops at the bytes the routine says it moves, and never goes past count even
    // if that number is larger.
    if (!destination_holds_source(destination, source, std::min(count, routine.bytes_moved(count)))) {
        state.SkipWithError("the destination does not hold the source after the copies");
        return;
    }
    const double bytes = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // A difference of 0 ticks counts as 1, which avoids a division by zero.
    state.counters["bytes_per_tick"] = bytes / static_cast<double>(ticks == 0 ? 1 : ticks);
    state.SetLabel(routine.label);
}
