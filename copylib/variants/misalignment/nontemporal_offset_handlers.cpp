// The table that copy_sse2 and copy_ssse3 share above the non-temporal
// threshold: the SSE2 merges with non-temporal stores, then one SFENCE.
#include "copylib/variants/misalignment/offset_handlers.h"

#include <cstddef>
#include <utility>

#include "copylib/variants/misalignment/offset_handler_merges.h"
#include "copylib/variants/misalignment/offset_handler_loop.h"

template <unsigned M>
void *nontemporal_offset_handler(const OffsetHandler &state);

template <>
void *nontemporal_offset_handler<0>(const OffsetHandler &state)
{
    return copy_unmerged_blocks<NonTemporalStore>(state);
}

// Reads whole aligned blocks up to 15 bytes before and after the source.
template <unsigned M>
[[gnu::no_sanitize_address]] void *nontemporal_offset_handler(const OffsetHandler &state)
{
    return copy_merged_blocks<Sse2Merge<M>, NonTemporalStore>(state);
}

constinit const OffsetHandlerTable nontemporal_offset_handlers = []<std::size_t... M>(std::index_sequence<M...>) {
    return OffsetHandlerTable{&nontemporal_offset_handler<M>...};
}(std::make_index_sequence<16>());
