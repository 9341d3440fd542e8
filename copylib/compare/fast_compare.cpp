// The compare entry points: one pointer each, bound on the first call to the
// routine of the vector width that suits the processor, as fast_move is.
#include <atomic>

#include "copylib/compare/compare_routines.h"
#include "copylib/compare/fast_compare_target.h"
#include "copylib/copylib.h"
#include "copylib/vectors/vector_width.h"

CompareFunction select_compare_routine()
{
    switch (vector_width_for_processor()) {
    case VectorWidth::avx512bw: return compare_avx512bw;
    case VectorWidth::avx: return compare_avx;
    case VectorWidth::sse2: break;
    }
    return compare_sse2;
}

CompareFunction select_differ_routine()
{
    switch (vector_width_for_processor()) {
    case VectorWidth::avx512bw: return differ_avx512bw;
    case VectorWidth::avx: return differ_avx;
    case VectorWidth::sse2: break;
    }
    return differ_sse2;
}

// Constant-initialised: valid before any code of the program runs.
constinit std::atomic<CompareFunction> fast_compare_target{fast_compare_dispatch};
constinit std::atomic<CompareFunction> fast_differ_target{fast_differ_dispatch};

extern "C" int fast_compare_dispatch(const void *first, const void *second, std::uint64_t count)
{
    const CompareFunction routine = select_compare_routine();
    fast_compare_target.store(routine, std::memory_order_release);
    return routine(first, second, count);
}

extern "C" int fast_differ_dispatch(const void *first, const void *second, std::uint64_t count)
{
    const CompareFunction routine = select_differ_routine();
    fast_differ_target.store(routine, std::memory_order_release);
    return routine(first, second, count);
}

// Once bound: one load and one indirect jump.
extern "C" int fast_compare(const void *first, const void *second, std::uint64_t count)
{
    return fast_compare_target.load(std::memory_order_acquire)(first, second, count);
}

extern "C" int fast_differ(const void *first, const void *second, std::uint64_t count)
{
    return fast_differ_target.load(std::memory_order_acquire)(first, second, count);
}

extern "C" CompareFunction get_fast_compare_target(void)
{
    return fast_compare_target.load(std::memory_order_acquire);
}

extern "C" CompareFunction get_fast_differ_target(void)
{
    return fast_differ_target.load(std::memory_order_acquire);
}
