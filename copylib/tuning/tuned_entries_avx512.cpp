// The AVX-512 variants' short-path-first and variant-before-medium entries,
// apart from the others for their layout (CMakeLists.txt).
#include <atomic>
#include <cstdint>

#include "copylib/tuning/published_routes.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/variants/medium/avx512_medium_moves.h"
#include "copylib/variants/medium/medium_copy.h"
#include "copylib/variants/unaligned_load/avx512_moves.h"
#include "copylib/variants/variants.h"

namespace {

// Past the AVX-512 variants' short path: the 64-byte medium path inline
// below the loaded bound, falling through from the test, the classes beyond.
inline void *copy_medium_or_route(void *destination, const void *source, std::uint64_t count)
{
    using medium_copy::Avx512Moves;
    if (count < tuned_routes.medium_end.load(std::memory_order_relaxed)) [[likely]] {
        return medium_copy::copy_above_two_vectors<Avx512Moves, medium_copy::FirstStep::likely>(
            static_cast<unsigned char *>(destination), static_cast<const unsigned char *>(source), count, [=] {
                Avx512Moves::finish();
                return avx512_moves::returned_on_its_own(destination);
            });
    }
    return copy_on_class_route(destination, source, count);
}

// The variant's own bulk path for the counts from 129 the plan leaves to it,
// out of line; the medium path inline after it, falling through.
inline void *copy_variant_then_medium_or_route(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.variant_end.load(std::memory_order_relaxed)) [[unlikely]]
        return avx512_moves::copy_beyond_pair(destination, source, count);
    return copy_medium_or_route(destination, source, count);
}

} // namespace

// The AVX-512 variants' ladder itself, flattened into a function that
// carries their instruction set.
template <>
[[gnu::target("avx512f"), gnu::flatten]] void *
copy_tuned_short_path_first<copy_avx512f>(void *destination, const void *source, std::uint64_t count)
{
    return avx512_moves::copy_short_path_then<avx512_moves::BelowPair::copy_short, copy_medium_or_route>(
        destination, source, count);
}

template <>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::flatten]] void *
copy_tuned_short_path_first<copy_avx512bw>(void *destination, const void *source, std::uint64_t count)
{
    return avx512_moves::copy_short_path_then<avx512_moves::BelowPair::masked_move, copy_medium_or_route>(
        destination, source, count);
}


template <>
[[gnu::target("avx512f"), gnu::flatten]] void *
copy_tuned_variant_before_medium<copy_avx512f>(void *destination, const void *source, std::uint64_t count)
{
    return avx512_moves::copy_short_path_then<avx512_moves::BelowPair::copy_short, copy_variant_then_medium_or_route>(
        destination, source, count);
}

template <>
[[gnu::target("avx512f,avx512bw,bmi2"), gnu::flatten]] void *
copy_tuned_variant_before_medium<copy_avx512bw>(void *destination, const void *source, std::uint64_t count)
{
    return avx512_moves::copy_short_path_then<avx512_moves::BelowPair::masked_move,
                                              copy_variant_then_medium_or_route>(destination, source, count);
}
