// memcmp to fast_compare; bcmp and __memcmpeq (the form compilers call for
// memcmp(a, b, n) == 0) to fast_differ, which promises only zero or not.
#include <cstddef>
#include <cstdint>
#include <string.h>
#include <strings.h>

#include "copylib/copylib.h"
#include "preload/interposed_call.h"

namespace {

inline int compare(const void *first, const void *second, std::size_t count)
{
    return run_counted<CallFamily::compare, fast_compare>(count, first, second, std::uint64_t{count});
}

inline int differ(const void *first, const void *second, std::size_t count)
{
    return run_counted<CallFamily::compare, fast_differ>(count, first, second, std::uint64_t{count});
}

} // namespace

PRELOAD_EXPORT int memcmp(const void *first, const void *second, std::size_t count) noexcept
{
    return compare(first, second, count);
}

PRELOAD_EXPORT int bcmp(const void *first, const void *second, std::size_t count) noexcept
{
    return differ(first, second, count);
}

// Declared here: not every C library's header has it.
extern "C" int __memcmpeq(const void *first, const void *second, std::size_t count) noexcept;

PRELOAD_EXPORT int __memcmpeq(const void *first, const void *second, std::size_t count) noexcept
{
    return differ(first, second, count);
}
