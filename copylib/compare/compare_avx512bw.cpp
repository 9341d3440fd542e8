/*
 * Fixes the shared compare at 64-byte vectors, once per kind of answer: up to 64 bytes take one
 * masked pair, 65 to 128 the two end vectors.
 */
#include "copylib/compare/avx512_compare_lanes.h"
#include "copylib/compare/compare_routines.h"
#include "copylib/compare/vector_compare.h"

// Up to 128 bytes the answer is -1, 0 or 1, beyond that a difference of two bytes, so only its
// sign compares across sizes.
extern "C" [[gnu::target("avx512f,avx512bw,avx512vl,bmi2")]] [[gnu::flatten]] int compare_avx512bw(const void *first, const void *second, std::uint64_t count)
{
    return vector_compare::compare_vectors<Avx512Vectors, compare_answers::Order>(first, second, count);
}

extern "C" [[gnu::target("avx512f,avx512bw,avx512vl,bmi2")]] [[gnu::flatten]] int differ_avx512bw(const void *first, const void *second, std::uint64_t count)
{
    return vector_compare::compare_vectors<Avx512Vectors, compare_answers::Difference>(first, second, count);
}
