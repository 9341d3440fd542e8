/* A program making known copies, moves and fills, run under the preload
 * library by the recorder tests. Every call goes through a pointer, so the
 * compiler cannot replace it by inline moves; nothing else in the program
 * calls memcpy, memmove, memset or memcmp.
 *
 *   record_fixture threads      4 threads, each the calls of `per_thread`
 *   record_fixture first-copy   a copy, a move and a fill before any
 *                               library's constructor
 *   record_fixture fork         3 copies, fork; the child 5, the parent 1 more
 *   record_fixture exit N       one copy, then exit(N)
 *   record_fixture _exit N      one copy, then _exit(N)
 */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interposed_calls.h"

enum { thread_count = 4 };

enum Routine { plain, to_end, checked, moved, moved_checked, filled, filled_checked, zeroed, compared, differed,
               differed_for_compilers };

/* Copies: 1000 calls in all; moves: 400; fills: 400; compares: 400. */
static const struct {
    size_t size;
    int calls;
    enum Routine routine;
} per_thread[] = {
    {0, 25, plain},       {3, 50, to_end},        {64, 100, checked},       {65536, 50, plain},
    {65537, 10, plain},   {200000, 10, plain},    {1048576, 5, plain},
    {5, 40, moved},       {100, 40, moved_checked},   {70000, 20, moved},
    {0, 10, filled},      {16, 30, filled_checked},   {4096, 50, zeroed},       {65536, 10, filled},
    {0, 10, compared},    {8, 50, compared},          {33, 30, differed},       {70000, 10, differed_for_compilers},
};

/* The sign of the first differing bytes, by a loop of our own. */
static int loop_sign(const unsigned char *first, const unsigned char *second, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (first[i] != second[i]) return first[i] < second[i] ? -1 : 1;
    return 0;
}

static int compared_correctly(enum Routine routine, const unsigned char *first, const unsigned char *second,
                              size_t size)
{
    const int expected = loop_sign(first, second, size);
    if (routine == compared) {
        const int result = compare(first, second, size);
        return (result > 0) - (result < 0) == expected;
    }
    const int result = routine == differed ? differ(first, second, size) : differ_for_compilers(first, second, size);
    return (result != 0) == (expected != 0);
}

static int copied_correctly(const unsigned char *destination, const unsigned char *source, size_t size)
{
    return size == 0 || (destination[0] == source[0] && destination[size - 1] == source[size - 1]);
}

static int filled_correctly(const unsigned char *destination, unsigned char value, size_t size)
{
    return size == 0 || (destination[0] == value && destination[size - 1] == value);
}

/* One byte up within the destination: blocks that overlap. */
static int move_up_one(enum Routine routine, unsigned char *block, size_t size)
{
    const unsigned char first = block[0], last = block[size - 1];
    void *returned = routine == moved ? move(block + 1, block, size) : checked_move(block + 1, block, size, size);
    return returned == block + 1 && block[1] == first && block[size] == last;
}

static int one_call(enum Routine routine, unsigned char *destination, const unsigned char *source, size_t size)
{
    /* Any int: memset stores its low byte. */
    const int value = 0x100 | (int)(size & 0x7f);
    switch (routine) {
    case plain:
        return copy(destination, source, size) == destination && copied_correctly(destination, source, size);
    case to_end:
        return copy_to_end(destination, source, size) == destination + size &&
               copied_correctly(destination, source, size);
    case checked:
        return checked_copy(destination, source, size, size) == destination &&
               copied_correctly(destination, source, size);
    case moved:
    case moved_checked:
        return move_up_one(routine, destination, size);
    case filled:
        return fill(destination, value, size) == destination && filled_correctly(destination, (unsigned char)value, size);
    case filled_checked:
        return checked_fill(destination, value, size, size) == destination &&
               filled_correctly(destination, (unsigned char)value, size);
    case zeroed:
        zero(destination, size);
        return filled_correctly(destination, 0, size);
    case compared:
    case differed:
    case differed_for_compilers:
        return compared_correctly(routine, destination, source, size);
    }
    return 0;
}

static void *make_calls(void *unused)
{
    (void)unused;
    const size_t largest = 1048576;
    unsigned char *source = malloc(largest);
    unsigned char *destination = malloc(largest);
    if (source == NULL || destination == NULL) return (void *)1;
    for (size_t i = 0; i < largest; ++i) source[i] = (unsigned char)(i * 7 + 1);
    for (size_t entry = 0; entry < sizeof per_thread / sizeof per_thread[0]; ++entry) {
        for (int call = 0; call < per_thread[entry].calls; ++call) {
            if (!one_call(per_thread[entry].routine, destination, source, per_thread[entry].size)) return (void *)1;
        }
    }
    free(source);
    free(destination);
    return NULL;
}

static int run_threads(void)
{
    pthread_t threads[thread_count];
    for (int i = 0; i < thread_count; ++i) {
        if (pthread_create(&threads[i], NULL, make_calls, NULL) != 0) return 1;
    }
    int failures = 0;
    for (int i = 0; i < thread_count; ++i) {
        void *result;
        pthread_join(threads[i], &result);
        failures += result != NULL;
    }
    return failures == 0 ? 0 : 1;
}

/* Runs before the constructors of every library, the preload library's too. */
static char first_copy[32];
static void copy_first(int argc, char **argv, char **environment)
{
    (void)argc, (void)argv, (void)environment;
    fill(first_copy, '-', sizeof first_copy - 1);
    copy(first_copy, "first copy", 10);
    move(first_copy + 11, first_copy, 10);
}
__attribute__((section(".preinit_array"), used)) static void (*const copy_first_entry)(int, char **, char **) = copy_first;

static void copies_of(size_t size, int calls)
{
    char source[32] = "0123456789abcdefghijklmnopqrstu";
    char destination[32];
    for (int i = 0; i < calls; ++i) copy(destination, source, size);
}

static int fork_and_copy(void)
{
    copies_of(10, 3);
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        copies_of(20, 5);
        exit(0);
    }
    int status;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    copies_of(30, 1);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "threads") == 0) return run_threads();
    if (argc >= 2 && strcmp(argv[1], "first-copy") == 0) {
        printf("%s\n", first_copy);
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "fork") == 0) return fork_and_copy();
    if (argc >= 3 && strcmp(argv[1], "exit") == 0) {
        copies_of(8, 1);
        exit(atoi(argv[2]));
    }
    if (argc >= 3 && strcmp(argv[1], "chdir") == 0) {
        copies_of(8, 1);
        return chdir(argv[2]) == 0 ? 0 : 1;
    }
    if (argc >= 3 && strcmp(argv[1], "_exit") == 0) {
        copies_of(8, 1);
        _exit(atoi(argv[2]));
    }
    fprintf(stderr, "usage: record_fixture threads|first-copy|fork|exit N|chdir DIR|_exit N\n");
    return 2;
}
