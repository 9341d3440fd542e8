// The routines fast_set can be bound to, by name and by what they need, for
// tools, tests and benchmarks.
#pragma once

#include <span>

#include "copylib/copylib.h"
#include "copylib/routine_entry.h"

// set_sse2, set_avx, set_avx512bw, in the order of rising width.
std::span<const RoutineEntry<SetFunction>> set_routine_entries();

// A routine's name, "fast_set_dispatch" before binding, or "unknown".
const char *set_routine_name(SetFunction routine);
