// The compare routines the suite times: copylib's and the C library's, in
// two families by what they promise (the order, or only a difference).
#pragma once

#include <string>
#include <vector>

#include "copylib/compare_function.h"

struct CompareRoutine {
    std::string name;         // the benchmark family's name
    CompareFunction function;
    std::string label;        // shown beside every result of the routine
    bool ordered;             // true: the sign is promised; false: only zero or not
};

// fast_compare and the C library's memcmp. Call after fast_compare is
// bound, so that its label names the routine.
std::vector<CompareRoutine> order_routines();

// fast_differ and the C library's bcmp; after fast_differ is bound.
std::vector<CompareRoutine> difference_routines();
