#include "copylib/tuning/copy_tuned_over.h"

#include <atomic>
#include <cstdint>

#include "copylib/tuning/copy_tuned.h"
#include "copylib/tuning/tuned_routes.h"
#include "copylib/variants/variants.h"

// The same comparison as copy_tuned's; the variant is a constant, so the
// small counts' path ends in a direct jump.
template <CopyFunction Variant>
void *copy_tuned_over(void *destination, const void *source, std::uint64_t count)
{
    if (count < tuned_routes.lowest_start.load(std::memory_order_relaxed)) return Variant(destination, source, count);
    return copy_on_route(destination, source, count);
}

template void *copy_tuned_over<copy_sse2>(void *, const void *, std::uint64_t);
template void *copy_tuned_over<copy_ssse3>(void *, const void *, std::uint64_t);
template void *copy_tuned_over<copy_sse2_unaligned>(void *, const void *, std::uint64_t);
template void *copy_tuned_over<copy_avx>(void *, const void *, std::uint64_t);
template void *copy_tuned_over<copy_avx512f>(void *, const void *, std::uint64_t);
template void *copy_tuned_over<copy_avx512bw>(void *, const void *, std::uint64_t);

namespace {

constexpr CopyTunedOverEntry entries[] = {
    {"copy_tuned_sse2", copy_sse2, copy_tuned_over<copy_sse2>},
    {"copy_tuned_ssse3", copy_ssse3, copy_tuned_over<copy_ssse3>},
    {"copy_tuned_sse2_unaligned", copy_sse2_unaligned, copy_tuned_over<copy_sse2_unaligned>},
    {"copy_tuned_avx", copy_avx, copy_tuned_over<copy_avx>},
    {"copy_tuned_avx512f", copy_avx512f, copy_tuned_over<copy_avx512f>},
    {"copy_tuned_avx512bw", copy_avx512bw, copy_tuned_over<copy_avx512bw>},
};

} // namespace

std::span<const CopyTunedOverEntry> copy_tuned_over_entries()
{
    return entries;
}

const CopyTunedOverEntry *copy_tuned_over_entry_for(CopyFunction variant)
{
    for (const CopyTunedOverEntry &entry : entries) {
        if (entry.variant == variant) return &entry;
    }
    return nullptr;
}

const CopyTunedOverEntry *copy_tuned_over_entry_of(CopyFunction routine)
{
    for (const CopyTunedOverEntry &entry : entries) {
        if (entry.routine == routine) return &entry;
    }
    return nullptr;
}

CopyFunction copy_tuned_variant_under(CopyFunction routine)
{
    if (routine == copy_tuned) return copy_tuned_variant();
    const CopyTunedOverEntry *entry = copy_tuned_over_entry_of(routine);
    return entry != nullptr ? entry->variant : nullptr;
}
