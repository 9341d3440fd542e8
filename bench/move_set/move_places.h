// Where a fixed-size move case puts its blocks in the suite's blocks, and the
// check that a routine moved them right.
#pragma once

#include "bench/memory/copy_blocks.h"
#include "bench/move_set/move_set_cases.h"
#include "copylib/set_function.h"
#include "copylib/copy_function.h"

struct MovePlaces {
    unsigned char *destination;
    const unsigned char *source;
};

// Disjoint: the page-aligned destination and source blocks. Overlapping and
// chain: both in the destination block, the lower one page-aligned (a
// chain's first move goes up).
MovePlaces move_places(const CopyBlocks &blocks, const MoveCase &move_case);

// The blocks of the call after one on `places`: a chain's next move goes
// back the other way, every other case repeats the same move.
inline MovePlaces next_places(const MovePlaces &places, const MoveCase &move_case)
{
    if (move_case.direction != MoveDirection::chain) return places;
    // Both of a chain's blocks lie in the writable destination block.
    return {const_cast<unsigned char *>(places.source), places.destination};
}

// Moves once from a known pattern: true when every byte of the room holds
// what an exact move leaves (the moved bytes, and the rest unchanged).
bool moves_correctly(CopyFunction move, const CopyBlocks &blocks, const MoveCase &move_case);

// Fills once into a cleared room: true when the block holds the value's low
// byte and every other byte of the room is still zero.
bool sets_correctly(SetFunction set, const CopyBlocks &blocks, const SetCase &set_case,
                    int value);
