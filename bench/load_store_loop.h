// The baseline every strategy should beat: a plain loop of 64-byte steps,
// each step whole-vector unaligned loads then stores, built once per vector
// width. No alignment work, no non-temporal stores, no string moves.
#pragma once

#include "copylib/copy_function.h"

extern "C" {

// 64 bytes per step in 16-, 32- and 64-byte vectors. Below 64 bytes a byte
// loop; otherwise the last step is placed flush with the end and may overlap
// the one before it. The ymm form needs AVX, the zmm form AVX-512F.
void *load_store_loop_xmm(void *destination, const void *source, uint64_t count);
void *load_store_loop_ymm(void *destination, const void *source, uint64_t count);
void *load_store_loop_zmm(void *destination, const void *source, uint64_t count);
}

struct WidestLoadStoreLoop {
    const char *register_kind; // "xmm", "ymm" or "zmm"
    CopyFunction copy;
};

// The form for the widest vector unit this processor and its operating
// system can use (copylib's instruction-set level).
WidestLoadStoreLoop widest_load_store_loop();
