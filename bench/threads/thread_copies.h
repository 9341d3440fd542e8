// The family ROUTINE/size:N/threads:T: T threads copy at once, each on its
// own processor and its own blocks, as a server does when every core copies
// and memory bandwidth is shared.
#pragma once

#include <vector>

#include "bench/copy_routines.h"

// Sizes 1 MiB to 256 MiB; 1, 2, 4, ... threads up to the processors this
// process may run on, and that number itself; fast_copy as bound, fast_copy
// with non-temporal stores forced, memcpy, REP MOVSB, the streaming kernel
// where it runs, and the 64-byte loop. Grouped by size, then threads, so that
// one team of threads and its blocks serve all routines of a group. Adds the
// processors and whether threads can be pinned to the context.
void register_thread_copies(const std::vector<CopyRoutine> &routines);

// Stops the threads and frees their blocks.
void release_thread_copies();
