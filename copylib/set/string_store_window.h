// Where fast_set's routines fill with the processor's string store (REP
// STOSB): from `string_store_start` up to the non-temporal threshold. Fixed
// per processor, from what was measured on it; set when fast_set binds.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib.h"
#include "copylib/copylib_export.h"

inline constexpr std::uint64_t no_string_store = ~std::uint64_t{0};

// The first count the routines hand to REP STOSB; no_string_store (the
// value before fast_set binds) hands none.
COPYLIB_HIDDEN extern std::atomic<std::uint64_t> string_store_start;

// The start measured for a processor, no_string_store where none was.
std::uint64_t string_store_start_for(ProcessorVendor vendor, std::uint32_t family);

// Reads this processor's identity and stores its start.
void set_string_store_start_for_processor();
