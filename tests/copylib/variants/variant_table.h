// The copy variants (and the routines a tuning plan adds) under test, one row each, with the processor features a
// row needs (checked at run time: CPUID, and XGETBV for the register state)
// and the largest count it accepts; and the fixture that runs a test once per
// row. Shared by the variant tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "copylib/copy_function.h"
#include "copylib/variants/variants.h"

struct CopyVariant {
    const char *name;
    CopyFunction copy;
    bool (*supported)();
    std::uint64_t count_limit;

    friend std::ostream &operator<<(std::ostream &out, const CopyVariant &variant) { return out << variant.name; }
};

namespace variant_support {

inline constexpr std::uint64_t any_count = std::numeric_limits<std::uint64_t>::max();

inline bool baseline() { return true; }
inline bool ssse3() { return __builtin_cpu_supports("ssse3"); }
inline bool avx() { return __builtin_cpu_supports("avx"); }
inline bool avx512f() { return __builtin_cpu_supports("avx512f"); }
inline bool avx512bw() { return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"); }

} // namespace variant_support

// The misalignment variants: aligned loads only, so they may read the rest of
// the aligned 16-byte units that hold source bytes.
inline constexpr CopyVariant copy_sse2_row{"copy_sse2", copy_sse2, variant_support::baseline,
                                           variant_support::any_count};
inline constexpr CopyVariant copy_ssse3_row{"copy_ssse3", copy_ssse3, variant_support::ssse3,
                                            variant_support::any_count};
inline constexpr std::array misalignment_variants = {copy_sse2_row, copy_ssse3_row};

inline constexpr std::array copy_variants = {
    CopyVariant{"copy_short", copy_short, variant_support::baseline, 63},
    copy_sse2_row,
    copy_ssse3_row,
    CopyVariant{"copy_sse2_unaligned", copy_sse2_unaligned, variant_support::baseline, variant_support::any_count},
    CopyVariant{"copy_avx", copy_avx, variant_support::avx, variant_support::any_count},
    CopyVariant{"copy_avx512f", copy_avx512f, variant_support::avx512f, variant_support::any_count},
    CopyVariant{"copy_avx512bw", copy_avx512bw, variant_support::avx512bw, variant_support::any_count},
    // The routes of a tuning plan, exact at every count like the variants.
    CopyVariant{"copy_string_move", copy_string_move, variant_support::baseline, variant_support::any_count},
    CopyVariant{"copy_medium_avx", copy_medium_avx, variant_support::avx, variant_support::any_count},
    CopyVariant{"copy_medium_avx512", copy_medium_avx512, variant_support::avx512f, variant_support::any_count},
};

// Skips the rows this processor cannot run.
class EachCopyVariant : public testing::TestWithParam<CopyVariant> {
protected:
    void SetUp() override
    {
        if (!GetParam().supported()) {
            GTEST_SKIP() << GetParam().name << " needs instruction-set extensions this processor lacks";
        }
    }
};

inline std::string variant_name(const testing::TestParamInfo<CopyVariant> &info) { return info.param.name; }
