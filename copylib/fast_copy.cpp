// The library's entry point: one pointer, bound on the first call to the
// routine the binder chooses for this processor and the plan in force.
#include <atomic>

#include "copylib/copylib.h"
#include "copylib/fast_copy_target.h"
#include "copylib/tuning/tuned_binding.h"

// Constant-initialised: valid before any code of the program runs.
constinit std::atomic<CopyFunction> fast_copy_target{fast_copy_dispatch};

extern "C" void *fast_copy_dispatch(void *destination, const void *source, std::uint64_t count)
{
    return bind_fast_copy_target(fast_copy_target)(destination, source, count);
}

// Once bound: one load and one indirect jump, no frame and no look at the
// arguments.
extern "C" void *fast_copy(void *destination, const void *source, std::uint64_t count)
{
    return fast_copy_target.load(std::memory_order_acquire)(destination, source, count);
}

extern "C" CopyFunction get_fast_copy_target(void)
{
    return fast_copy_target.load(std::memory_order_acquire);
}
