// The C library's memmove and memset in the routines' forms, so that the
// suite times what a program gets when it simply calls them.
#pragma once

#include <stdint.h>

extern "C" void *system_memmove(void *destination, const void *source, uint64_t count);
extern "C" void *system_memset(void *destination, int value, uint64_t count);
