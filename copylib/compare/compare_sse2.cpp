/*
 * Fixes the shared compare at 16-byte vectors, once per kind of answer. The functions name no
 * target because SSE2 belongs to the x86-64 baseline.
 */
#include "copylib/compare/sse2_compare_lanes.h"
#include "copylib/compare/compare_routines.h"
#include "copylib/compare/vector_compare.h"

extern "C" [[gnu::flatten]] int compare_sse2(const void *first, const void *second, std::uint64_t count)
{
    return vector_compare::compare_vectors<Sse2Vectors, compare_answers::Order>(first, second, count);
}

extern "C" [[gnu::flatten]] int differ_sse2(const void *first, const void *second, std::uint64_t count)
{
    return vector_compare::compare_vectors<Sse2Vectors, compare_answers::Difference>(first, second, count);
}
