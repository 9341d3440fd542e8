// Writes a record in the suite's distribution format: PATH holds one line of
// comma-separated probabilities of the sizes 0, 1, 2, ... up to the largest
// size seen up to 64 KiB (trailing zeros dropped), each the share of all
// calls; PATH.large one line "LOWER_BOUND,COUNT" per non-empty bucket above.
#pragma once

#include <cstddef>

#include "preload/copy_size_counters.h"

// False when a file could not be written; `error` then says which and why.
bool write_record_files(const CopySizeCounts &counts, const char *path, char *error, std::size_t error_size);
