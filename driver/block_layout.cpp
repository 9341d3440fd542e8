/*
 * Works out the benchmark's sizes, addresses and run count by plain arithmetic, and fills the
 * source with its digit pattern. The allocation is made by the caller.
 */
#include "driver/block_layout.h"

namespace {

constexpr std::uintptr_t block_alignment = 256;

std::uintptr_t round_up(std::uintptr_t address)
{
    // Adding 255 and clearing the low 8 bits keeps a multiple of 256: 512 stays 512, 513 becomes
    // 768. The mask needs a power of two.
    return (address + block_alignment - 1) & ~(block_alignment - 1);
}

} // namespace

std::uint64_t block_span(std::int64_t count, std::int64_t offset)
{
    // Rounding up moves a base by at most 255 bytes, so the extra 256 keep the destination's end
    // below allocation + span, where the source search starts.
    return static_cast<std::uint64_t>(count + offset + 256);
}

std::uint64_t allocation_size(std::int64_t count, std::int64_t offset)
{
    return 4 * block_span(count, offset);
}

BlockLayout layout_blocks(std::uintptr_t allocation, std::int64_t count, std::int64_t offset)
{
    const std::uint64_t span = block_span(count, offset);
    const std::uintptr_t zero_base = round_up(allocation);
    // The source base is taken from the allocation, not from the zero base.
    const std::uintptr_t source_base = round_up(allocation + span);
    return BlockLayout{
        .zero_base = zero_base,
        .zero_size = 2 * span,
        .destination = zero_base + static_cast<std::uintptr_t>(offset),
        .source = source_base + static_cast<std::uintptr_t>(offset),
    };
}

void fill_digits(unsigned char *source, std::int64_t count)
{
    unsigned char digit = '0';
    for (std::int64_t i = 0; i < count; ++i) {
        source[i] = digit;
        digit = digit == '9' ? '0' : static_cast<unsigned char>(digit + 1);
    }
}

std::int64_t run_count(std::int64_t count)
{
    // count must not be 0. 16384 bytes give 122070 runs.
    std::int64_t runs = 2000000000 / count;
    if (runs > 1000000) {
        runs = 1000000;
    }
    // Run 0 never enters the mean, so a mean needs a second run.
    if (runs < 2) {
        runs = 2;
    }
    return runs;
}
