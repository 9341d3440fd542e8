// Registers one benchmark per routine, count and offset pair.
#pragma once

#include <vector>

#include "bench/copy_routines.h"

// Grouped by count, then offsets, then routine: the routines of one size run
// side by side, and the blocks of a size are allocated once. Routines this
// processor cannot run, and cases a routine does not accept, get none.
void register_copies(const std::vector<CopyRoutine> &routines);
