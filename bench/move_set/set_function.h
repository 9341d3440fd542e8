// The form of every fill routine the suite times: destination, value (its
// low byte is stored) and byte count in, destination out.
#pragma once

#include <stdint.h>

using SetFunction = void *(*)(void *destination, int value, uint64_t count);
