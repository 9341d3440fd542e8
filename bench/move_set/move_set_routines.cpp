/*
 * Builds the tables that tie a family name to its function and label. The names are also the keys
 * by which registration finds the two sides of a pair, so a name changed here must change there.
 */
#include "bench/move_set/move_set_routines.h"

#include "bench/move_set/system_move_set.h"
#include "bench/system_memcpy.h"
#include "copylib/copylib.h"
#include "copylib/variant_names.h"
#include "copylib/move/move_names.h"
#include "copylib/set/set_names.h"
#include "kernels/copy_movsb.h"
#include "kernels/set_stosb.h"

std::vector<MoveRoutine> move_routines()
{
    // The false for move_movsb keeps it out of the backward cases; it still runs the chain, whose
    // blocks are disjoint.
    return {
        {"fast_move", fast_move, move_routine_name(get_fast_move_target()), true},
        {"memmove", system_memmove, "the C library's", true},
        {"move_movsb", copy_movsb, "REP MOVSB, forward only", false},
    };
}

std::vector<MoveRoutine> chain_copy_routines()
{
    return {
        {"fast_copy", fast_copy, copy_routine_name(get_fast_copy_target()), false},
        {"memcpy", system_memcpy, "the C library's", false},
    };
}

std::vector<SetRoutine> set_routines()
{
    return {
        {"fast_set", fast_set, set_routine_name(get_fast_set_target())},
        {"memset", system_memset, "the C library's"},
        {"set_stosb", set_stosb, "REP STOSB"},
    };
}
