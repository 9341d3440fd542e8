/*
 * Lists the routines in the order they are registered: memcpy as the baseline, the two AVX-512
 * variants, then the moves from small_copy_moves. Each entry joins the first part of a benchmark's
 * name, the function and the label shown beside its results, so a label has to change together
 * with the moves it describes.
 */
#include "bench/experiments/experiment_routines.h"

#include "bench/experiments/small_copy_moves.h"
#include "bench/system_memcpy.h"
#include "copylib/variants/variants.h"

std::vector<ExperimentRoutine> experiment_routines()
{
    using namespace small_copy_moves;
    return {
        {"memcpy", system_memcpy, "the C library's"},
        {"copy_avx512bw", copy_avx512bw, "below 65 bytes a byte-masked load and store"},
        {"copy_avx512f", copy_avx512f, "below 64 bytes copy_short's SSE and general-purpose moves"},
        {"masked_load_masked_store", masked_load_masked_store, "copy_avx512bw's short path"},
        {"masked_load_full_store", masked_load_full_store, "masked load, 64-byte store (writes 64 bytes)"},
        {"full_load_masked_store", full_load_masked_store, "64-byte load (reads 64 bytes), masked store"},
        {"full_load_full_store", full_load_full_store, "64-byte load and store (reads and writes 64 bytes)"},
        {"overlapping_ends", overlapping_ends, "exact plain moves, first and last 2 to 32 bytes"},
    };
}
