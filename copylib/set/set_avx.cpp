/*
 * Instantiates the shared fill shape with the AVX policy, its moves inlined under this target.
 */
#include "copylib/set/set_routines.h"
#include "copylib/set/vector_set.h"
#include "copylib/vectors/avx_vectors.h"

extern "C" [[gnu::target("avx")]] [[gnu::flatten]] void *set_avx(void *destination, int value, std::uint64_t count)
{
    return vector_set::set_vectors<AvxVectors>(destination, value, count);
}
