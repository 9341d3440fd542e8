// The block loops shared by all offset handlers: one for aligned sources, one
// for merged sources, each taking the kind of store (aligned or non-temporal)
// and, for the merged loop, the kind of merge.
//
// Everything here has internal linkage on purpose: ssse3_offset_handlers.cpp
// compiles these loops for SSSE3 (so that they can inline PALIGNR), the other
// handler files for the baseline, and no compiled copy may be shared between
// them. Include this header only after every other header of the file.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "copylib/variants/aligned_moves.h"
#include "copylib/variants/misalignment/copy_remainder.h"
#include "copylib/variants/misalignment/offset_handler.h"

namespace {

// Aligned 16-byte stores into the caches. The vector type picks the form:
// integer (MOVDQA) or single-precision (MOVAPS).
struct AlignedStore {
    // Written out because the compiler prefers the shorter MOVAPS encoding
    // for _mm_store_si128, and integer blocks are stored with MOVDQA.
    [[gnu::always_inline]] static void store(unsigned char *p, __m128i v)
    {
        asm volatile("movdqa %1, %0" : "=m"(*reinterpret_cast<__m128i *>(p)) : "x"(v));
    }
    [[gnu::always_inline]] static void store(unsigned char *p, __m128 v)
    {
        aligned_moves::store_ps(reinterpret_cast<float *>(p), v);
    }
    [[gnu::always_inline]] static void fence_after_stores() {}
};

// Aligned 16-byte stores around the caches (MOVNTDQ or MOVNTPS). They are
// weakly ordered, so the handler fences once after the last of them.
struct NonTemporalStore {
    [[gnu::always_inline]] static void store(unsigned char *p, __m128i v)
    {
        _mm_stream_si128(reinterpret_cast<__m128i *>(p), v);
    }
    [[gnu::always_inline]] static void store(unsigned char *p, __m128 v)
    {
        _mm_stream_ps(reinterpret_cast<float *>(p), v);
    }
    [[gnu::always_inline]] static void fence_after_stores() { _mm_sfence(); }
};

[[gnu::always_inline]] inline __m128 load_aligned_ps(const unsigned char *p)
{
    return aligned_moves::load_ps(reinterpret_cast<const float *>(p));
}

// m = 0: every block is stored as loaded (MOVAPS), two per step.
template <class Store>
[[gnu::always_inline]] inline void *copy_unmerged_blocks(const OffsetHandler &state)
{
    const auto main_length = static_cast<std::int64_t>(state.main_length);
    const std::uint64_t remainder = state.remainder;
    void *const result = state.result;
    unsigned char *const destination_end = state.destination + main_length;
    const unsigned char *const source_end = state.aligned_source + main_length;
    std::int64_t index = -main_length;
    do {
        const __m128 first = load_aligned_ps(source_end + index);
        const __m128 second = load_aligned_ps(source_end + index + 16);
        Store::store(destination_end + index, first);
        Store::store(destination_end + index + 16, second);
    } while ((index += 32) != 0);
    if (remainder >= 16) {
        Store::store(destination_end, load_aligned_ps(source_end));
    }
    Store::fence_after_stores();
    if (remainder == 0) {
        return result;
    }
    return copy_remainder(destination_end + remainder, source_end + remainder, remainder & 15, result);
}

// m = 1 to 15: output block j is bytes m to 15 of source block Bj followed by
// bytes 0 to m - 1 of Bj+1. Each source block is loaded once and carried to
// the next step; Merge gives the load and the merge of one offset.
template <class Merge, class Store>
[[gnu::always_inline]] inline void *copy_merged_blocks(const OffsetHandler &state)
{
    using Block = typename Merge::Block;
    const auto main_length = static_cast<std::int64_t>(state.main_length);
    const std::uint64_t remainder = state.remainder;
    void *const result = state.result;
    unsigned char *const destination_end = state.destination + main_length;
    const unsigned char *const aligned_end = state.aligned_source + main_length;
    const unsigned char *const source_end = state.source + main_length;
    std::int64_t index = -main_length;
    Block older = Merge::load(aligned_end + index);
    do {
        const Block middle = Merge::load(aligned_end + index + 16);
        const Block newer = Merge::load(aligned_end + index + 32);
        Store::store(destination_end + index, Merge::merge(older, middle));
        Store::store(destination_end + index + 16, Merge::merge(middle, newer));
        older = newer;
    } while ((index += 32) != 0);
    if (remainder >= 16) {
        Store::store(destination_end, Merge::merge(older, Merge::load(aligned_end + 16)));
    }
    Store::fence_after_stores();
    return copy_remainder(destination_end + remainder, source_end + remainder, remainder & 15, result);
}

} // namespace
