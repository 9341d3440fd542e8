#include "bench/system_memcpy.h"

#include <cstring>

// Out of line and compiled without the memcpy builtin (see CMakeLists.txt):
// whatever the caller knows about the count, this is a call of the library's
// memcpy, never an inlined move sequence the compiler chose.
extern "C" [[gnu::noinline]] void *system_memcpy(void *destination, const void *source, uint64_t count)
{
    return std::memcpy(destination, source, count);
}
