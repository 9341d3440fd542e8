// The computed instruction-set level, kept for the life of the process.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib_export.h"

// -1 until the first instruction_set_level call stores the level (4 to 16).
// A negative value means "not computed".
inline constexpr std::int32_t level_not_computed = -1;
COPYLIB_HIDDEN extern std::atomic<std::int32_t> instruction_set_level_cache;
