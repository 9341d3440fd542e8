/*
 * Halves a pool, rounding down to whole pages: 10000 bytes give 4096.
 */
#include "bench/workloads/pool_walk.h"

namespace {

constexpr std::uint64_t page_size = 4096;

} // namespace

std::uint64_t pool_half_bytes(std::uint64_t pool_bytes)
{
    return pool_bytes / 2 / page_size * page_size;
}
