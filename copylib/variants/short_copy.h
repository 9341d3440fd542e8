// Small copies shared by the variants: whole blocks under 64 bytes
// (copy_short, public in variants.h) and the tail after a 32-byte block loop.
#pragma once

#include <cstdint>

#include "copylib/variants/variants.h"

// Copies the 0 to 31 bytes that follow a block loop. destination is 16-byte
// aligned. SSE2 and general-purpose moves only, so a caller that used 256-bit
// registers must have executed VZEROUPPER first.
void copy_block_tail(void *destination, const void *source, std::uint64_t remainder);
