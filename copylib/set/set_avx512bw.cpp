/*
 * Instantiates the shared fill shape with the AVX-512 policy; the target list must cover whatever
 * instructions get inlined.
 */
#include "copylib/set/set_routines.h"
#include "copylib/set/vector_set.h"
#include "copylib/vectors/avx512_vectors.h"

extern "C" [[gnu::target("avx512f,avx512bw,avx512vl,bmi2")]] [[gnu::flatten]] void *set_avx512bw(void *destination, int value, std::uint64_t count)
{
    return vector_set::set_vectors<Avx512Vectors>(destination, value, count);
}
