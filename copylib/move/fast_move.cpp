// The overlap-safe copy entry point: one pointer, bound on the first call to the routine of
// the vector width that suits the processor, as fast_copy is.
#include <atomic>

#include "copylib/copylib.h"
#include "copylib/move/fast_move_target.h"
#include "copylib/move/move_routines.h"
#include "copylib/vectors/vector_width.h"

CopyFunction select_move_routine()
{
    // Only for its side effect: the routines read the threshold directly.
    get_nontemporal_threshold();
    switch (vector_width_for_processor()) {
    case VectorWidth::avx512bw: return move_avx512bw;
    case VectorWidth::avx: return move_avx;
    case VectorWidth::sse2: break;
    }
    return move_sse2;
}

// Constant-initialised: valid before any code of the program runs.
constinit std::atomic<CopyFunction> fast_move_target{fast_move_dispatch};

extern "C" void *fast_move_dispatch(void *destination, const void *source, std::uint64_t count)
{
    const CopyFunction routine = select_move_routine();
    // Release: a thread that reaches the routine through the pointer also
    // sees the threshold initialised above.
    fast_move_target.store(routine, std::memory_order_release);
    return routine(destination, source, count);
}

// Once bound: one load and one indirect jump.
extern "C" void *fast_move(void *destination, const void *source, std::uint64_t count)
{
    return fast_move_target.load(std::memory_order_acquire)(destination, source, count);
}

extern "C" CopyFunction get_fast_move_target(void)
{
    return fast_move_target.load(std::memory_order_acquire);
}
