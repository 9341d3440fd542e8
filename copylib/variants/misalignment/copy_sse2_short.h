// copy_sse2's short path, which its tuned entry shares.
#pragma once

#include <cstdint>

// Blocks under 64 bytes: the set bits of count, largest first, at ascending
// addresses, without touching a vector register.
extern "C" void *copy_sse2_short(void *destination, const void *source, std::uint64_t count);
