// The ordinary table of copy_ssse3: aligned stores, one PALIGNR per block.
#include "copylib/variants/misalignment/offset_handlers.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "copylib/variants/aligned_moves.h"
#include "copylib/variants/misalignment/copy_remainder.h"
#include "copylib/variants/misalignment/offset_handler.h"

// From here on every function is compiled for SSSE3, the shared block loop
// included: it must inline PALIGNR. The loop header gives its code internal
// linkage, so none of it is shared with the baseline files; the headers it
// includes are all included above, outside this region. (Clang, which
// builds the fuzz targets, spells the region its own way.)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

#include "copylib/variants/misalignment/offset_handler_loop.h"

namespace {

template <unsigned M>
struct PalignrMerge {
    static_assert(M >= 1 && M <= 15);
    using Block = __m128i;
    [[gnu::always_inline]] static Block load(const unsigned char *p)
    {
        return aligned_moves::load_si128(reinterpret_cast<const __m128i *>(p));
    }
    // The older block in the low half, the newer one in the high half,
    // shifted right by M bytes.
    [[gnu::always_inline]] static Block merge(Block older, Block newer) { return _mm_alignr_epi8(newer, older, M); }
};

} // namespace

// Reads whole aligned blocks up to 15 bytes before and after the source.
template <unsigned M>
[[gnu::no_sanitize_address]] void *ssse3_offset_handler(const OffsetHandler &state)
{
    return copy_merged_blocks<PalignrMerge<M>, AlignedStore>(state);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

constinit const OffsetHandlerTable ssse3_offset_handlers = []<std::size_t... M>(std::index_sequence<M...>) {
    return OffsetHandlerTable{&copy_aligned_blocks, &ssse3_offset_handler<M + 1>...};
}(std::make_index_sequence<15>());
