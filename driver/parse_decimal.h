#pragma once

#include <cstdint>

// Reads an optional sign and decimal digits after leading white space, as a
// signed 32-bit value that wraps modulo 2^32 instead of overflowing. Text
// without digits reads as 0; anything after the digits is ignored.
std::int32_t parse_decimal(const char *text);
