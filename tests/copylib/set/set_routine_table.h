// fast_set's routines under test, one row each with the processor features
// it needs, plus the bound entry point; and the fixture that runs a test once
// per row, skipping the rows this processor cannot run.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "copylib/copylib.h"
#include "copylib/set/set_routines.h"
#include "tests/copylib/variants/variant_table.h"

struct SetRoutine {
    const char *name;
    SetFunction set;
    bool (*supported)();

    friend std::ostream &operator<<(std::ostream &out, const SetRoutine &row) { return out << row.name; }
};

inline constexpr std::array set_routines = {
    SetRoutine{"set_sse2", set_sse2, variant_support::baseline},
    SetRoutine{"set_avx", set_avx, variant_support::avx},
    SetRoutine{"set_avx512bw", set_avx512bw, variant_support::avx512bw},
    SetRoutine{"fast_set", fast_set, variant_support::baseline},
};

class EachSetRoutine : public testing::TestWithParam<SetRoutine> {
protected:
    void SetUp() override
    {
        if (!GetParam().supported()) {
            GTEST_SKIP() << GetParam().name << " needs instruction-set extensions this processor lacks";
        }
    }
};

inline std::string set_routine_name(const testing::TestParamInfo<SetRoutine> &info) { return info.param.name; }
