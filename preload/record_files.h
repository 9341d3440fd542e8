// Writes a record in the suite's distribution format: PATH holds one line of
// comma-separated probabilities of the sizes 0, 1, 2, ... up to the largest
// size seen up to 64 KiB (trailing zeros dropped), each the share of all
// calls; PATH.large one line "LOWER_BOUND,COUNT" per non-empty bucket above.
#pragma once

#include <cstddef>

#include "preload/copy_size_counters.h"

// What a family's files add to COPYLIB_RECORD: nothing for the copies (the
// record as it was before the other families had one), ".move" for
// memmove's, ".set" for memset's, ".compare" for memcmp's.
const char *record_suffix(CallFamily family);

// False when a file could not be written; `error` then says which and why.
bool write_record_files(const CopySizeCounts &counts, const char *path, char *error, std::size_t error_size);
