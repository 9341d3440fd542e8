// The ordinary table of copy_sse2: aligned stores, SSE2 merges.
#include "copylib/variants/misalignment/offset_handlers.h"

#include <cstddef>
#include <utility>

#include "copylib/variants/misalignment/offset_handler_merges.h"
#include "copylib/variants/misalignment/offset_handler_loop.h"

void *copy_aligned_blocks(const OffsetHandler &state)
{
    return copy_unmerged_blocks<AlignedStore>(state);
}

// Reads whole aligned blocks up to 15 bytes before and after the source.
template <unsigned M>
[[gnu::no_sanitize_address]] void *sse2_offset_handler(const OffsetHandler &state)
{
    return copy_merged_blocks<Sse2Merge<M>, AlignedStore>(state);
}

constinit const OffsetHandlerTable sse2_offset_handlers = []<std::size_t... M>(std::index_sequence<M...>) {
    return OffsetHandlerTable{&copy_aligned_blocks, &sse2_offset_handler<M + 1>...};
}(std::make_index_sequence<15>());
