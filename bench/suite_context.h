// What the suite states about the machine and the run beside its results,
// in the console header and in the JSON "context" object.
#pragma once

#include <vector>

#include "bench/copy_routines.h"

// The tick's meaning, the measured tick rate, what copylib detects, and the
// routines skipped with their reasons (also written to standard error).
void add_suite_context(const std::vector<CopyRoutine> &routines);
