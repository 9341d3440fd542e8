#include "copylib/vectors/vector_width.h"

#include <cstdint>

#include "copylib/copylib.h"

VectorWidth vector_width_for_processor()
{
    const std::int32_t level = instruction_set_level();
    if (level >= 16) {
        return VectorWidth::avx512bw;
    }
    // 256-bit moves rated 0 (the first AVX processors split them): 16-byte
    // moves, as fast_copy's choice does.
    if (level >= 11 && store256_rating() != 0) {
        return VectorWidth::avx;
    }
    return VectorWidth::sse2;
}
