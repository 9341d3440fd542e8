/* Marks the functions of the public interface. A shared copylib exports
 * these and nothing else. COPYLIB_HIDDEN marks the library's own variables
 * where they are declared, so that every file of a shared copylib, not only
 * the one defining a variable, reaches it directly rather than through the
 * global offset table: its routines are then the same code as in the static
 * library. */
#ifndef COPYLIB_COPYLIB_EXPORT_H
#define COPYLIB_COPYLIB_EXPORT_H

#if defined(__GNUC__) && !defined(_WIN32)
#define COPYLIB_API __attribute__((visibility("default")))
#define COPYLIB_HIDDEN __attribute__((visibility("hidden")))
#else
#define COPYLIB_API
#define COPYLIB_HIDDEN
#endif

#endif
