/* The form every fill routine of this project shares: destination, byte
 * value and byte count in, destination out. */
#ifndef COPYLIB_SET_FUNCTION_H
#define COPYLIB_SET_FUNCTION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *(*SetFunction)(void *destination, int value, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
