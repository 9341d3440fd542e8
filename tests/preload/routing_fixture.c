/* Tells where a call of one of the interposed functions ran: the blocks it
 * works on are made inaccessible, the first access faults, the handler notes
 * the faulting instruction, opens the blocks and returns, and the call goes
 * on. Prints the object holding that instruction and its offset in it
 * ("libcopylib_preload.so 0x1a2b0"), then checks what the call did.
 *
 *   routing_fixture FUNCTION COUNT
 *
 * FUNCTION: memcpy, memcpy-overlap (the destination one byte above the
 * source), mempcpy, __memcpy_chk, memmove (the destination one byte above the
 * source), __memmove_chk (the same), memset, __memset_chk or bzero. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "interposed_calls.h"

static unsigned char *region;
static size_t region_size;
static void *volatile first_instruction;

static void on_fault(int signal_number, siginfo_t *info, void *context)
{
    (void)signal_number;
    unsigned char *address = info->si_addr;
    if (address < region || address >= region + region_size) _exit(3); /* a fault of another kind */
    if (first_instruction == NULL) first_instruction = (void *)((ucontext_t *)context)->uc_mcontext.gregs[REG_RIP];
    if (mprotect(region, region_size, PROT_READ | PROT_WRITE) != 0) _exit(4);
}

/* Runs the call; returns what it returned, and what it should have in *expected. */
static void *call(const char *function, unsigned char *destination, unsigned char *source, size_t count,
                  void **expected)
{
    *expected = destination;
    if (strcmp(function, "memcpy") == 0 || strcmp(function, "memcpy-overlap") == 0)
        return copy(destination, source, count);
    if (strcmp(function, "mempcpy") == 0) {
        *expected = destination + count;
        return copy_to_end(destination, source, count);
    }
    if (strcmp(function, "__memcpy_chk") == 0) return checked_copy(destination, source, count, count);
    if (strcmp(function, "memmove") == 0) return move(destination, source, count);
    if (strcmp(function, "__memmove_chk") == 0) return checked_move(destination, source, count, count);
    if (strcmp(function, "memset") == 0) return fill(destination, 0x5a, count);
    if (strcmp(function, "__memset_chk") == 0) return checked_fill(destination, 0x5a, count, count);
    if (strcmp(function, "bzero") == 0) {
        zero(destination, count);
        return destination;
    }
    fprintf(stderr, "routing_fixture: unknown function %s\n", function);
    exit(2);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: routing_fixture FUNCTION COUNT\n");
        return 2;
    }
    const char *function = argv[1];
    const size_t count = strtoul(argv[2], NULL, 10);
    const int overlapping = strcmp(function, "memcpy-overlap") == 0 || strstr(function, "memmove") != NULL;
    const int filling = strstr(function, "memset") != NULL || strcmp(function, "bzero") == 0;
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    region_size = (2 * count / page + 2) * page;
    region = mmap(NULL, region_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    unsigned char *expected_region = malloc(region_size);
    if (region == MAP_FAILED || expected_region == NULL || count == 0) return 2;
    for (size_t i = 0; i < region_size; ++i) region[i] = expected_region[i] = (unsigned char)(i * 7 + i / 251 + 1);

    unsigned char *source = region + 64;
    unsigned char *destination = overlapping ? source + 1 : region + region_size / 2 + 64;
    const size_t to = (size_t)(destination - region), from = (size_t)(source - region);
    /* What the call must leave: a byte loop, from the top for the overlap. */
    for (size_t i = count; i-- > 0;)
        expected_region[to + i] = filling ? (strcmp(function, "bzero") == 0 ? 0 : 0x5a) : expected_region[from + i];

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, NULL);
    if (mprotect(region, region_size, PROT_NONE) != 0) return 2;

    void *expected;
    void *returned = call(function, destination, source, count, &expected);

    if (returned != expected) {
        printf("returned %p instead of %p\n", returned, expected);
        return 1;
    }
    for (size_t i = 0; i < region_size; ++i) {
        if (region[i] != expected_region[i]) {
            printf("wrong byte %zu of the region\n", i);
            return 1;
        }
    }
    Dl_info info;
    if (first_instruction == NULL) {
        printf("no access to the blocks\n");
    } else if (dladdr(first_instruction, &info) == 0 || info.dli_fname == NULL) {
        printf("unknown %p\n", first_instruction);
    } else {
        const char *slash = strrchr(info.dli_fname, '/');
        printf("%s %#zx\n", slash != NULL ? slash + 1 : info.dli_fname,
               (size_t)((char *)first_instruction - (char *)info.dli_fbase));
    }
    return 0;
}
