#pragma once

#include <cstdint>

#include "copylib/copy_function.h"

// Calls copy `runs` times on the same blocks, times each call in time-stamp
// ticks and prints "Bytes/Cycle: <min> Min <mean> Mean".
void measure_copy(CopyFunction copy, void *destination, const void *source, std::int64_t count,
                  std::int64_t runs);
