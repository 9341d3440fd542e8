/* A program of another project, built against an installed copylib only:
 * it copies blocks of several sizes and alignments with fast_copy, checks
 * each copy and the bytes around it, and prints the outermost data cache. */
#include <copylib/copylib.h>

#include <stdio.h>
#include <string.h>

enum { block_size = 1 << 20, guard = 64 };

static unsigned char source[block_size + guard];
static unsigned char destination[block_size + 2 * guard];

static int copy_is_exact(size_t source_offset, size_t destination_offset, size_t count)
{
    unsigned char *target = destination + guard + destination_offset;
    memset(destination, 0xA5, sizeof destination);
    if (fast_copy(target, source + source_offset, count) != target) return 0;
    if (memcmp(target, source + source_offset, count) != 0) return 0;
    for (unsigned char *byte = destination; byte < target; ++byte)
        if (*byte != 0xA5) return 0;
    for (unsigned char *byte = target + count; byte < destination + sizeof destination; ++byte)
        if (*byte != 0xA5) return 0;
    return 1;
}

int main(void)
{
    static const size_t counts[] = {0, 1, 15, 64, 100, 4097, 65536, block_size - guard};
    static const size_t offsets[][2] = {{0, 0}, {7, 7}, {33, 0}, {1, 63}};
    for (size_t i = 0; i < sizeof source; ++i) source[i] = (unsigned char)(i * 7 + i / 251);

    for (size_t c = 0; c < sizeof counts / sizeof counts[0]; ++c)
        for (size_t o = 0; o < sizeof offsets / sizeof offsets[0]; ++o)
            if (!copy_is_exact(offsets[o][0], offsets[o][1], counts[c])) {
                printf("fast_copy failed: %llu bytes, source offset %llu, destination offset %llu\n",
                       (unsigned long long)counts[c], (unsigned long long)offsets[o][0],
                       (unsigned long long)offsets[o][1]);
                return 1;
            }
    printf("copies: exact\n");
    printf("outermost data cache: %llu bytes\n", (unsigned long long)data_cache_size(0));
    return 0;
}
