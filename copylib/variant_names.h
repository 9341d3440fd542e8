// Names of the routines fast_copy can be bound to, for tools and tests.
#pragma once

#include "copylib/copy_function.h"

// "copy_sse2" ... "copy_avx512bw", "fast_copy_dispatch" before binding, or
// "unknown".
const char *copy_routine_name(CopyFunction routine);
