/* Marks the functions of the public interface. A shared copylib exports
 * these and nothing else: its own state stays hidden, so that fast_copy
 * reaches it directly rather than through the global offset table. */
#ifndef COPYLIB_COPYLIB_EXPORT_H
#define COPYLIB_COPYLIB_EXPORT_H

#if defined(__GNUC__) && !defined(_WIN32)
#define COPYLIB_API __attribute__((visibility("default")))
#else
#define COPYLIB_API
#endif

#endif
