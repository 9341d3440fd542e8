// The dispatcher's state, for the library and its tests; not part of the
// public interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/copylib_export.h"

// What fast_copy forwards to: fast_copy_dispatch until the first call has
// bound a variant. Only the dispatcher writes it.
COPYLIB_HIDDEN extern std::atomic<CopyFunction> fast_copy_target;

// Chooses the variant for this processor, binds it and passes the call on.
extern "C" void *fast_copy_dispatch(void *destination, const void *source, std::uint64_t count);

// Initialises the non-temporal threshold, then picks the variant for this
// processor without binding or calling it.
CopyFunction select_copy_variant();
