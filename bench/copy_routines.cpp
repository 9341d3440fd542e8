#include "bench/copy_routines.h"

#include <limits>
#include <string>
#include <utility>

#include "bench/load_store_loop.h"
#include "bench/system_memcpy.h"
#include "copylib/copylib.h"
#include "copylib/variant_names.h"
#include "copylib/variants.h"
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
    const std::uint64_t steps = (count + 32) / 64;
    return 64 * (steps == 0 ? 1 : steps);
}

CopyRoutine plain(std::string name, CopyFunction copy, std::string label = {})
{
    return {std::move(name), copy, std::move(label), {}, 1, any_count, exactly};
}

// A copylib variant: runnable from an instruction-set level up.
struct VariantRow {
    const char *name;
    CopyFunction copy;
    std::int32_t level;
    const char *extensions;
    std::uint64_t count_limit;
};

constexpr VariantRow variant_rows[] = {
    {"copy_sse2", copy_sse2, 0, "SSE2", any_count},
    {"copy_ssse3", copy_ssse3, 6, "SSSE3", any_count},
    {"copy_sse2_unaligned", copy_sse2_unaligned, 0, "SSE2", any_count},
    {"copy_avx", copy_avx, 11, "AVX", any_count},
    {"copy_avx512f", copy_avx512f, 15, "AVX-512F", any_count},
    {"copy_avx512bw", copy_avx512bw, 16, "AVX-512BW/DQ/VL and BMI2", any_count},
    {"copy_short", copy_short, 0, "SSE2", short_copy_limit},
};

CopyRoutine variant_routine(const VariantRow &row, std::int32_t level)
{
    CopyRoutine routine = plain(row.name, row.copy);
    routine.count_limit = row.count_limit;
    if (row.count_limit != any_count) {
        routine.label = "up to " + std::to_string(row.count_limit) + " bytes";
    }
    if (level < row.level) {
        routine.unavailable = std::string("needs ") + row.extensions + " (instruction-set level " +
                              std::to_string(row.level) + "); this processor reaches level " +
                              std::to_string(level);
    }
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
    return copy_case.count <= count_limit && copy_case.offsets.destination % alignment == 0 &&
           copy_case.offsets.source % alignment == 0;
}

std::vector<CopyRoutine> copy_routines()
{
    const WidestLoadStoreLoop loop = widest_load_store_loop();
    std::vector<CopyRoutine> routines{
        plain("fast_copy", fast_copy, copy_routine_name(get_fast_copy_target())),
        plain("memcpy", system_memcpy, "the C library's"),
        plain("copy_movsb", copy_movsb, "REP MOVSB"),
        plain("load_store_loop_64", loop.copy, loop.register_kind),
        stream_routine(),
    };
    const std::int32_t level = instruction_set_level();
    for (const VariantRow &row : variant_rows) {
        routines.push_back(variant_routine(row, level));
    }
    return routines;
}
