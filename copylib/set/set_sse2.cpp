/*
 * Needs no target attribute: SSE2 belongs to the x86-64 baseline, making this the fallback
 * routine.
 */
#include "copylib/set/set_routines.h"
#include "copylib/set/vector_set.h"
#include "copylib/vectors/sse2_vectors.h"

extern "C" [[gnu::flatten]] void *set_sse2(void *destination, int value, std::uint64_t count)
{
    return vector_set::set_vectors<Sse2Vectors>(destination, value, count);
}
