/* Tells which instruction first reads a memcpy's source. The source's first
 * page is made inaccessible; the first read of it faults, the handler notes
 * the bytes at the faulting instruction, opens the page and returns, and the
 * copy goes on. Prints "string move" when that instruction was REP MOVSB
 * (F3 A4), "other" for any other, then checks the copy.
 * Usage: first_read_fixture COUNT (at least one byte). */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

static unsigned char *closed_page;
static size_t page_size;
static volatile int faults;
static volatile unsigned char first_bytes[2];

static void on_fault(int signal_number, siginfo_t *info, void *context)
{
    (void)signal_number;
    const unsigned char *instruction =
        (const unsigned char *)((ucontext_t *)context)->uc_mcontext.gregs[REG_RIP];
    if ((unsigned char *)info->si_addr < closed_page || (unsigned char *)info->si_addr >= closed_page + page_size)
        _exit(3); /* a fault of another kind */
    if (faults++ == 0) {
        first_bytes[0] = instruction[0];
        first_bytes[1] = instruction[1];
    }
    if (mprotect(closed_page, page_size, PROT_READ | PROT_WRITE) != 0) _exit(4);
}

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    const size_t count = strtoul(argv[1], NULL, 10);
    page_size = (size_t)sysconf(_SC_PAGESIZE);
    const size_t mapped = (count / page_size + 1) * page_size;
    unsigned char *source = mmap(NULL, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    unsigned char *destination = malloc(count);
    if (source == MAP_FAILED || destination == NULL || count == 0) return 2;
    for (size_t i = 0; i < count; ++i) source[i] = (unsigned char)(i * 7 + 1);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, NULL);
    closed_page = source;
    if (mprotect(closed_page, page_size, PROT_NONE) != 0) return 2;

    memcpy(destination, source, count);

    for (size_t i = 0; i < count; ++i) {
        if (destination[i] != (unsigned char)(i * 7 + 1)) {
            printf("wrong copy at byte %zu\n", i);
            return 1;
        }
    }
    if (faults == 0) printf("no read of the source\n");
    else printf("%s\n", first_bytes[0] == 0xf3 && first_bytes[1] == 0xa4 ? "string move" : "other");
    return 0;
}
