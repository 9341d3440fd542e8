// The fill entry point: one pointer, bound on the first call to the routine of
// the vector width that suits the processor, as fast_copy is.
#include <atomic>

#include "copylib/copylib.h"
#include "copylib/set/fast_set_target.h"
#include "copylib/set/set_routines.h"
#include "copylib/set/string_store_window.h"
#include "copylib/vectors/vector_width.h"

SetFunction select_set_routine()
{
    // Only for their side effect: the routines read the threshold and the
    // string-store start directly.
    get_nontemporal_threshold();
    set_string_store_start_for_processor();
    switch (vector_width_for_processor()) {
    case VectorWidth::avx512bw: return set_avx512bw;
    case VectorWidth::avx: return set_avx;
    case VectorWidth::sse2: break;
    }
    return set_sse2;
}

// Constant-initialised: valid before any code of the program runs.
constinit std::atomic<SetFunction> fast_set_target{fast_set_dispatch};

extern "C" void *fast_set_dispatch(void *destination, int value, std::uint64_t count)
{
    const SetFunction routine = select_set_routine();
    // Release: a thread that reaches the routine through the pointer also
    // sees the threshold initialised above.
    fast_set_target.store(routine, std::memory_order_release);
    return routine(destination, value, count);
}

// Once bound: one load and one indirect jump.
extern "C" void *fast_set(void *destination, int value, std::uint64_t count)
{
    return fast_set_target.load(std::memory_order_acquire)(destination, value, count);
}

extern "C" SetFunction get_fast_set_target(void)
{
    return fast_set_target.load(std::memory_order_acquire);
}
