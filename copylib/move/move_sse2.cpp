/*
 * Instantiates the shared overlap-safe move for Sse2Vectors; x86-64 includes SSE2, so no target
 * attribute is needed.
 */
#include "copylib/move/move_routines.h"
#include "copylib/move/vector_move.h"
#include "copylib/vectors/sse2_vectors.h"

extern "C" [[gnu::flatten]] void *move_sse2(void *destination, const void *source, std::uint64_t count)
{
    return vector_move::move_vectors<Sse2Vectors>(destination, source, count);
}
