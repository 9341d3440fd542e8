#include "bench/compare/system_compare.h"

#include <cstring>
#include <strings.h>

// Out of line and compiled without the builtins (see CMakeLists.txt): calls
// of the library's routines, never an inlined sequence the compiler chose.
extern "C" [[gnu::noinline]] int system_memcmp(const void *first, const void *second, uint64_t count)
{
    return std::memcmp(first, second, count);
}

extern "C" [[gnu::noinline]] int system_bcmp(const void *first, const void *second, uint64_t count)
{
    return bcmp(first, second, count);
}
