// One benchmark: a routine timed on one copy case.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/offsets/copy_cases.h"
#include "bench/copy_routines.h"

// Room each block needs for every routine at this count: the largest offset,
// and the streaming kernel's rounding up.
std::uint64_t block_room(std::uint64_t count);

// Copies the same source to the same destination for as many iterations as
// the harness asks, then reports bytes per second and bytes per time-stamp
// tick, and fails the run if the destination does not hold the source.
void time_copy(benchmark::State &state, const CopyRoutine &routine, const CopyCase &copy_case);
