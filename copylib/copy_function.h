/* The form every copy routine of this project shares: destination, source and
 * byte count in, destination out. The blocks must not overlap. */
#ifndef COPYLIB_COPY_FUNCTION_H
#define COPYLIB_COPY_FUNCTION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *(*CopyFunction)(void *destination, const void *source, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
