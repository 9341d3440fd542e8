/*
 * Instantiates the shared overlap-safe move for Avx512Vectors, with the AVX-512 subsets and BMI2
 * enabled for this function.
 */
#include "copylib/move/move_routines.h"
#include "copylib/move/vector_move.h"
#include "copylib/vectors/avx512_vectors.h"

extern "C" [[gnu::target("avx512f,avx512bw,avx512vl,bmi2")]] [[gnu::flatten]] void *move_avx512bw(void *destination, const void *source, std::uint64_t count)
{
    return vector_move::move_vectors<Avx512Vectors>(destination, source, count);
}
