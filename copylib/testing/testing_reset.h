// For tests only; the public header does not include this.
#pragma once

// Returns every process-wide fact of the library to the sentinel it holds at
// program start (level -1, cache record not done and empty, threshold 0,
// environment not read, fast_copy, fast_move and fast_set bound
// to their dispatchers, no tuning plan set
// and copy_tuned unbound), so that the next call computes it again. Not
// thread-safe: no other thread may be inside the library.
void reset_copylib_state();
