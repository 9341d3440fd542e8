#include "bench/move_set/move_set_routines.h"

#include "bench/move_set/system_move_set.h"
#include "kernels/copy_movsb.h"
#include "kernels/set_stosb.h"

std::vector<MoveRoutine> move_routines()
{
    return {
        {"memmove", system_memmove, "the C library's", true},
        {"move_movsb", copy_movsb, "REP MOVSB, forward only", false},
    };
}

std::vector<SetRoutine> set_routines()
{
    return {
        {"memset", system_memset, "the C library's"},
        {"set_stosb", set_stosb, "REP STOSB"},
    };
}
