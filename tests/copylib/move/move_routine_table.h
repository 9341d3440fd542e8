// fast_move's routines under test, one row each with the processor features
// it needs, plus the bound entry point; and the fixture that runs a test once
// per row, skipping the rows this processor cannot run.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "copylib/copylib.h"
#include "copylib/move/move_routines.h"
#include "tests/copylib/variants/variant_table.h"

struct MoveRoutine {
    const char *name;
    CopyFunction move;
    bool (*supported)();

    friend std::ostream &operator<<(std::ostream &out, const MoveRoutine &row) { return out << row.name; }
};

inline constexpr std::array move_routines = {
    MoveRoutine{"move_sse2", move_sse2, variant_support::baseline},
    MoveRoutine{"move_avx", move_avx, variant_support::avx},
    MoveRoutine{"move_avx512bw", move_avx512bw, variant_support::avx512bw},
    MoveRoutine{"fast_move", fast_move, variant_support::baseline},
};

class EachMoveRoutine : public testing::TestWithParam<MoveRoutine> {
protected:
    void SetUp() override
    {
        if (!GetParam().supported()) {
            GTEST_SKIP() << GetParam().name << " needs instruction-set extensions this processor lacks";
        }
    }
};

inline std::string move_routine_name(const testing::TestParamInfo<MoveRoutine> &info) { return info.param.name; }
