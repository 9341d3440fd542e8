/* The interposed functions, each reached through a volatile pointer: the
 * compiler cannot replace a call by inline moves, nor know which function it
 * reaches, so every call is one of the function. For the preload fixtures,
 * one translation unit each. */
#ifndef TESTS_PRELOAD_INTERPOSED_CALLS_H
#define TESTS_PRELOAD_INTERPOSED_CALLS_H

#include <stddef.h>
#include <string.h>
#include <strings.h>

extern void *__memcpy_chk(void *destination, const void *source, size_t count, size_t destination_size);
extern void *__memmove_chk(void *destination, const void *source, size_t count, size_t destination_size);
extern void *__memset_chk(void *destination, int value, size_t count, size_t destination_size);
extern int __memcmpeq(const void *first, const void *second, size_t count);

static void *(*volatile copy)(void *, const void *, size_t) = memcpy;
static void *(*volatile copy_to_end)(void *, const void *, size_t) = mempcpy;
static void *(*volatile checked_copy)(void *, const void *, size_t, size_t) = __memcpy_chk;
static void *(*volatile move)(void *, const void *, size_t) = memmove;
static void *(*volatile checked_move)(void *, const void *, size_t, size_t) = __memmove_chk;
static void *(*volatile fill)(void *, int, size_t) = memset;
static void *(*volatile checked_fill)(void *, int, size_t, size_t) = __memset_chk;
static void (*volatile zero)(void *, size_t) = bzero;
static int (*volatile compare)(const void *, const void *, size_t) = memcmp;
static int (*volatile differ)(const void *, const void *, size_t) = bcmp;
static int (*volatile differ_for_compilers)(const void *, const void *, size_t) = __memcmpeq;

#endif
