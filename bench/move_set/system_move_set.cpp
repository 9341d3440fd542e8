#include "bench/move_set/system_move_set.h"

#include <cstring>

// Out of line and compiled without the builtins (see CMakeLists.txt):
// whatever the caller knows about the count, these are calls of the
// library's routines, never an inlined sequence the compiler chose.
extern "C" [[gnu::noinline]] void *system_memmove(void *destination, const void *source, uint64_t count)
{
    return std::memmove(destination, source, count);
}

extern "C" [[gnu::noinline]] void *system_memset(void *destination, int value, uint64_t count)
{
    return std::memset(destination, value, count);
}
