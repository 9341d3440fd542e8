// fast_compare's and fast_differ's binding, for the library and its tests;
// not part of the public interface.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib.h"

// What fast_compare and fast_differ forward to: their dispatchers until the
// first call has bound a routine. Only the dispatchers write them.
COPYLIB_HIDDEN extern std::atomic<CompareFunction> fast_compare_target;
COPYLIB_HIDDEN extern std::atomic<CompareFunction> fast_differ_target;

// Choose the routine for this processor, bind it and pass the call on.
extern "C" int fast_compare_dispatch(const void *first, const void *second, std::uint64_t count);
extern "C" int fast_differ_dispatch(const void *first, const void *second, std::uint64_t count);

// Pick the routine for this processor without binding or calling it.
CompareFunction select_compare_routine();
CompareFunction select_differ_routine();
