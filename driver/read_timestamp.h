#pragma once

#include <cstdint>

// LFENCE, then RDTSC: the fence keeps the reading from starting before the
// instructions in front of it have completed. The "memory" clobber keeps the
// compiler from moving memory work across the reading.
inline std::uint64_t read_timestamp()
{
    std::uint32_t low;
    std::uint32_t high;
    asm volatile("lfence\n\trdtsc" : "=a"(low), "=d"(high) : : "memory");
    return (static_cast<std::uint64_t>(high) << 32) | low;
}
