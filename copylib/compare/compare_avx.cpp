/*
 * Fixes the shared compare at 32-byte vectors, once per kind of answer: up to 31 bytes take the
 * short path, 32 to 64 the two end vectors, more the long path.
 */
#include "copylib/compare/avx_compare_lanes.h"
#include "copylib/compare/compare_routines.h"
#include "copylib/compare/vector_compare.h"

extern "C" [[gnu::target("avx")]] [[gnu::flatten]] int compare_avx(const void *first, const void *second, std::uint64_t count)
{
    return vector_compare::compare_vectors<AvxVectors, compare_answers::Order>(first, second, count);
}

extern "C" [[gnu::target("avx")]] [[gnu::flatten]] int differ_avx(const void *first, const void *second, std::uint64_t count)
{
    return vector_compare::compare_vectors<AvxVectors, compare_answers::Difference>(first, second, count);
}
