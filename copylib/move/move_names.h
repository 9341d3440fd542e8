// The routines fast_move can be bound to, by name and by what they need, for
// tools, tests and benchmarks.
#pragma once

#include <span>

#include "copylib/copylib.h"
#include "copylib/routine_entry.h"

// move_sse2, move_avx, move_avx512bw, in the order of rising width.
std::span<const RoutineEntry<CopyFunction>> move_routine_entries();

// A routine's name, "fast_move_dispatch" before binding, or "unknown".
const char *move_routine_name(CopyFunction routine);
