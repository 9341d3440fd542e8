// The rows the move and fill tests run once each: a routine of fast_move or
// fast_set, or the bound entry point, with the processor features it needs;
// the fixture that skips the rows this processor cannot run; and the counts
// around every path boundary of the 16-, 32- and 64-byte shapes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

template <class Function>
struct RoutineRow {
    const char *name;
    Function routine;
    bool (*supported)();

    friend std::ostream &operator<<(std::ostream &out, const RoutineRow &row) { return out << row.name; }
};

template <class Function>
class EachRoutine : public testing::TestWithParam<RoutineRow<Function>> {
protected:
    void SetUp() override
    {
        if (!this->GetParam().supported()) {
            GTEST_SKIP() << this->GetParam().name << " needs instruction-set extensions this processor lacks";
        }
    }
};

template <class Function>
std::string routine_row_name(const testing::TestParamInfo<RoutineRow<Function>> &info)
{
    return info.param.name;
}

// Every count up to a masked or paired move's reach, then each boundary of
// the shapes (short, 2, 4 and 8 vectors, and loop counts of 12 and 16) and
// its neighbours, then `more`.
inline std::vector<std::size_t> boundary_counts(std::initializer_list<std::size_t> more)
{
    std::set<std::size_t> counts;
    for (std::size_t count = 0; count <= 80; ++count) counts.insert(count);
    for (const std::size_t width : {16, 32, 64}) {
        for (const std::size_t vectors : {2, 4, 8, 12, 16}) {
            for (const std::size_t count : {width * vectors - 1, width * vectors, width * vectors + 1}) {
                counts.insert(count);
            }
        }
    }
    counts.insert(more);
    return {counts.begin(), counts.end()};
}
