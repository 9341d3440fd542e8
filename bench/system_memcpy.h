// The C library's memcpy in the copy routines' form, so that the suite and
// copy_bench_memcpy time what a program gets when it simply calls memcpy.
#pragma once

#include "copylib/copy_function.h"

extern "C" void *system_memcpy(void *destination, const void *source, uint64_t count);
