/*
 * Pairs copylib's routine with the C library's for each family, copylib's first, an order on which
 * the registration relies when it takes them by index.
 */
#include "bench/compare/compare_routines.h"

#include "bench/compare/system_compare.h"
#include "copylib/compare/compare_names.h"
#include "copylib/copylib.h"

std::vector<CompareRoutine> order_routines()
{
    return {
        {"fast_compare", fast_compare, compare_routine_name(get_fast_compare_target()), true},
        {"memcmp", system_memcmp, "the C library's", true},
    };
}

std::vector<CompareRoutine> difference_routines()
{
    return {
        {"fast_differ", fast_differ, compare_routine_name(get_fast_differ_target()), false},
        {"bcmp", system_bcmp, "the C library's", false},
    };
}
