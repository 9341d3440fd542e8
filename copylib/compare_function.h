/* The form every compare routine of this project shares: two blocks and a
 * byte count in, an int out (its sign, or only whether it is zero, as the
 * routine promises). */
#ifndef COPYLIB_COMPARE_FUNCTION_H
#define COPYLIB_COMPARE_FUNCTION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*CompareFunction)(const void *first, const void *second, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
