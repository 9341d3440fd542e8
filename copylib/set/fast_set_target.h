// fast_set's binding, for the library and its tests; not part of the public
// interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib.h"

// What fast_set forwards to: fast_set_dispatch until the first call has bound a
// routine. Only the dispatcher writes it.
COPYLIB_HIDDEN extern std::atomic<SetFunction> fast_set_target;

// Chooses the routine for this processor, binds it and passes the call on.
extern "C" void *fast_set_dispatch(void *destination, int value, std::uint64_t count);

// Initialises the non-temporal threshold, then picks the routine for this
// processor without binding or calling it.
SetFunction select_set_routine();
