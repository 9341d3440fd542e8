// The move and fill routines the suite times beside the copies.
#pragma once

#include <string>
#include <vector>

#include "copylib/set_function.h"
#include "copylib/copy_function.h"

struct MoveRoutine {
    std::string name;    // the benchmark family's name
    CopyFunction move;   // the copy form, but the blocks may overlap
    std::string label;   // shown beside every result of the routine
    bool moves_backward; // false: a wrong move when the destination lies above an overlapping source
};

struct SetRoutine {
    std::string name;
    SetFunction set;
    std::string label;
};

// fast_move, the C library's memmove, and REP MOVSB, which is a move only
// forward (an ascending string move over a source above it smears its first
// bytes). Call after fast_move is bound, so that its label names the routine.
std::vector<MoveRoutine> move_routines();

// fast_copy and the C library's memcpy in the move form, for the chain
// cases (disjoint blocks, so a copy is a move there); after fast_copy is
// bound.
std::vector<MoveRoutine> chain_copy_routines();

// fast_set, the C library's memset and REP STOSB; after fast_set is bound.
std::vector<SetRoutine> set_routines();
