/*
 * Selects one of eight externally defined timing loops by placement and passes the caller's
 * arguments and the loop's tick count straight through.
 */
#include "measure/loops/placed_call_loops.h"

extern "C" {
// The pasted digit forms the symbol's name, and C linkage keeps that name unmangled so that it
// links to the assembly definition.
#define DECLARE_PLACED_CALL_LOOP(K)                                                                                \
    std::uint64_t placed_call_loop_##K(CopyFunction copy, void *destination, const void *source, std::uint64_t count, \
                                       std::uint64_t calls);
DECLARE_PLACED_CALL_LOOP(0)
DECLARE_PLACED_CALL_LOOP(1)
DECLARE_PLACED_CALL_LOOP(2)
DECLARE_PLACED_CALL_LOOP(3)
DECLARE_PLACED_CALL_LOOP(4)
DECLARE_PLACED_CALL_LOOP(5)
DECLARE_PLACED_CALL_LOOP(6)
DECLARE_PLACED_CALL_LOOP(7)
#undef DECLARE_PLACED_CALL_LOOP
}

namespace {

using PlacedCallLoop = std::uint64_t (*)(CopyFunction, void *, const void *, std::uint64_t, std::uint64_t);
// The index is the placement, so the order matters. A missing entry would still compile and leave
// a null pointer to be called.
constexpr PlacedCallLoop loops[call_loop_placements] = {placed_call_loop_0, placed_call_loop_1, placed_call_loop_2,
                                                        placed_call_loop_3, placed_call_loop_4, placed_call_loop_5,
                                                        placed_call_loop_6, placed_call_loop_7};

} // namespace

std::uint64_t ticks_of_placed_calls(unsigned placement, CopyFunction copy, void *destination, const void *source,
                                    std::uint64_t count, std::uint64_t calls)
{
    // The remainder keeps the index inside the table, so a running round number can serve as the
    // placement: 11 runs loop 3.
    return loops[placement % call_loop_placements](copy, destination, source, count, calls);
}
