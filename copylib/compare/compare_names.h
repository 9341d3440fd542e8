// The routines fast_compare and fast_differ can be bound to, by name and by
// what they need, for tools, tests and benchmarks.
#pragma once

#include <span>

#include "copylib/copylib.h"
#include "copylib/routine_entry.h"

// compare_sse2, compare_avx, compare_avx512bw, in the order of rising width.
std::span<const RoutineEntry<CompareFunction>> compare_routine_entries();
// differ_sse2, differ_avx, differ_avx512bw, likewise.
std::span<const RoutineEntry<CompareFunction>> differ_routine_entries();

// A routine's name, "fast_compare_dispatch" or "fast_differ_dispatch" before
// binding, or "unknown".
const char *compare_routine_name(CompareFunction routine);
