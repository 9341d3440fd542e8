/*
 * Instantiates the shared overlap-safe move for AvxVectors, with AVX enabled for this one
 * function.
 */
#include "copylib/move/move_routines.h"
#include "copylib/move/vector_move.h"
#include "copylib/vectors/avx_vectors.h"

extern "C" [[gnu::target("avx")]] [[gnu::flatten]] void *move_avx(void *destination, const void *source, std::uint64_t count)
{
    return vector_move::move_vectors<AvxVectors>(destination, source, count);
}
