// The three tables of offset handlers and the way copy_sse2 and copy_ssse3
// enter them.
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib_export.h"
#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/variants/misalignment/offset_handler.h"

// Aligned stores; merges with byte shifts and, for m = 4, 8, 12, element moves.
COPYLIB_HIDDEN extern const OffsetHandlerTable sse2_offset_handlers;
// Aligned stores; merges with PALIGNR. Entries 1 to 15 need SSSE3.
COPYLIB_HIDDEN extern const OffsetHandlerTable ssse3_offset_handlers;
// Non-temporal stores and a closing SFENCE; the merges of sse2_offset_handlers.
COPYLIB_HIDDEN extern const OffsetHandlerTable nontemporal_offset_handlers;

// Entry 0 of both ordinary tables: source and destination are both aligned.
void *copy_aligned_blocks(const OffsetHandler &state);

// Above the threshold (strictly) the main part is written around the caches.
inline const OffsetHandlerTable &offset_handler_table_for(std::uint64_t main_length, const OffsetHandlerTable &ordinary)
{
    return main_length > nontemporal_threshold.load(std::memory_order_relaxed) ? nontemporal_offset_handlers
                                                                                 : ordinary;
}

// The main path of copy_sse2 and copy_ssse3 for counts of 64 and more.
inline void *copy_through_offset_handlers(const OffsetHandlerTable &ordinary, void *destination, const void *source,
                                          std::uint64_t count)
{
    const OffsetHandler state = align_destination_and_split(destination, source, count);
    return offset_handler_table_for(state.main_length, ordinary)[state.offset](state);
}
