// The C library's memcmp and bcmp in the CompareFunction form, so that the
// suite times what a program gets when it simply calls them.
#pragma once

#include <stdint.h>

extern "C" int system_memcmp(const void *first, const void *second, uint64_t count);
extern "C" int system_bcmp(const void *first, const void *second, uint64_t count);
