// fast_move's binding, for the library and its tests; not part of the public
// interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib.h"

// What fast_move forwards to: fast_move_dispatch until the first call has bound a
// routine. Only the dispatcher writes it.
COPYLIB_HIDDEN extern std::atomic<CopyFunction> fast_move_target;

// Chooses the routine for this processor, binds it and passes the call on.
extern "C" void *fast_move_dispatch(void *destination, const void *source, std::uint64_t count);

// Initialises the non-temporal threshold, then picks the routine for this
// processor without binding or calling it.
CopyFunction select_move_routine();
