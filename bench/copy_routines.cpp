/*
 * Builds the list of routines the suite times, each a CopyRoutine carrying the limits its callers
 * must respect. plain() makes an unrestricted entry; the stream, short-copy and variant builders
 * start from it and tighten single fields. A routine the processor cannot run stays in the list
 * with a reason in unavailable, so callers must check runs_on_this_processor() before using its
 * copy pointer. The order of the list is set here, with fast_copy first.
 */
#include "bench/copy_routines.h"

#include <limits>
#include <string>
#include <utility>

#include "bench/load_store_loop.h"
#include "bench/system_memcpy.h"
#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/tuning/count_ranges_text.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"
#include "kernels/avx_support.h"
#include "kernels/copy_movsb.h"
#include "kernels/copy_stream_avx.h"

namespace {

constexpr std::uint64_t any_count = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t short_copy_limit = 63;
constexpr std::uint64_t stream_alignment = 32;

std::uint64_t exactly(std::uint64_t count)
{
    return count;
}

// copy_stream_avx's rule: count to the nearest multiple of 64, at least 64.
std::uint64_t stream_bytes_moved(std::uint64_t count)
{
    // Adding 32 before dividing rounds halves up: 95 gives 1 step and 64 bytes, 96 gives 2 steps
    // and 128 bytes, and counts below 32 give 0 steps, raised to 1.
    const std::uint64_t steps = (count + 32) / 64;
    return 64 * (steps == 0 ? 1 : steps);
}

// The defaults restrict nothing: an empty unavailable means runnable, alignment 1 divides every
// offset, and bytes_moved reports the count itself.
CopyRoutine plain(std::string name, CopyFunction copy, std::string label = {})
{
    return {std::move(name), copy, std::move(label), {}, 1, any_count, exactly};
}

// A copylib variant, runnable from its instruction-set level up.
CopyRoutine variant_routine(const CopyVariantEntry &variant, std::int32_t level)
{
    CopyRoutine routine = plain(variant.name, variant.routine);
    // The pointer is kept even when the level is too low; the text in unavailable alone marks it
    // as not to be called.
    if (level < variant.minimum_level) {
        routine.unavailable = std::string("needs ") + variant.extensions + " (instruction-set level " +
                              std::to_string(variant.minimum_level) + "); this processor reaches level " +
                              std::to_string(level);
    }
    return routine;
}

// Runs on every x86-64 processor, up to its count limit.
CopyRoutine short_copy_routine()
{
    CopyRoutine routine = plain("copy_short", copy_short, "up to " + std::to_string(short_copy_limit) + " bytes");
    routine.count_limit = short_copy_limit;
    return routine;
}

CopyRoutine stream_routine()
{
    CopyRoutine routine = plain("copy_stream_avx", copy_stream_avx, "moves count rounded to 64 bytes");
    routine.alignment = stream_alignment;
    routine.bytes_moved = stream_bytes_moved;
    if (!avx_usable()) {
        routine.unavailable = "needs AVX, which this processor or operating system does not offer";
    }
    return routine;
}

} // namespace

bool CopyRoutine::accepts(const CopyCase &copy_case) const
{
    // For the streaming routine offsets 0 and 64 pass, while 16 on either side is refused because
    // 16 % 32 is not 0.
    return copy_case.count <= count_limit && copy_case.offsets.destination % alignment == 0 &&
           copy_case.offsets.source % alignment == 0;
}

// With a tuning plan in the environment, fast_copy is timed without it (the
// variant it would bind untuned) and fast_copy_tuned with it, side by side.
std::vector<CopyRoutine> fast_copy_routines()
{
    const TuningPlan plan = environment_tuning_plan();
    // Without a plan one entry is enough; its label names the routine fast_copy is bound to.
    if (tuning_plan_is_empty(plan)) return {plain("fast_copy", fast_copy, copy_routine_name(get_fast_copy_target()))};
    const CopyFunction variant = select_copy_variant();
    // fast_copy is bound (copy_routines' precondition): its target is the plan's entry.
    return {plain("fast_copy", variant, copy_routine_name(variant)),
            plain("fast_copy_tuned", get_fast_copy_target(),
                  "string move " + count_ranges_text(plan.string_move) + ", medium " +
                      count_ranges_text(plan.medium_copy))};
}

std::vector<CopyRoutine> copy_routines()
{
    const WidestLoadStoreLoop loop = widest_load_store_loop();
    std::vector<CopyRoutine> routines = fast_copy_routines();
    routines.insert(routines.end(), {
        plain("memcpy", system_memcpy, "the C library's"),
        plain("copy_movsb", copy_movsb, "REP MOVSB"),
        plain("load_store_loop_64", loop.copy, loop.register_kind),
        stream_routine(),
    });
    const std::int32_t level = instruction_set_level();
    for (const CopyVariantEntry &variant : copy_variant_entries()) {
        routines.push_back(variant_routine(variant, level));
    }
    routines.push_back(short_copy_routine());
    return routines;
}
