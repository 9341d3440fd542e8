// The library's switch point to non-temporal stores, read directly by the
// variants (one load, no call). Not part of the public interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib_export.h"

// 0 until initialised: the dispatcher initialises it before any variant runs.
// Relaxed loads and stores compile to plain moves; the dispatcher's release
// store of the bound variant publishes it.
COPYLIB_HIDDEN extern std::atomic<std::uint64_t> nontemporal_threshold;
