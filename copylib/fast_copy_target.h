// The dispatcher's state, for the library and its tests; not part of the
// public interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/copylib_export.h"
// select_copy_variant, which the tools and tests reach through this header.
#include "copylib/variants/variant_selection.h"

// What fast_copy forwards to: fast_copy_dispatch until the first call has
// bound a routine. Only the binder (tuning/tuned_binding.h) and the test
// seams' reset write it.
COPYLIB_HIDDEN extern std::atomic<CopyFunction> fast_copy_target;

// Has the binder choose the routine for this processor and bind it, then
// passes the call on.
extern "C" void *fast_copy_dispatch(void *destination, const void *source, std::uint64_t count);
