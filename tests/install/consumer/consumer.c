/* A program of another project, built against an installed copylib only:
 * it copies blocks of several sizes and alignments with fast_copy, moves
 * overlapping blocks with fast_move and fills blocks with fast_set, checks
 * each and the bytes around it, compares blocks with fast_compare and
 * fast_differ against a byte loop, and prints the outermost data cache. */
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

/* Moves count bytes within destination by distance (negative: downwards) and
 * fills the block after it, against a byte loop on a copy of the buffer. */
static int move_and_fill_are_exact(size_t count, long distance)
{
    static unsigned char expected[block_size + 2 * guard];
    unsigned char *from = destination + guard + (distance < 0 ? (size_t)-distance : 0);
    unsigned char *to = from + distance;
    size_t i;
    for (i = 0; i < sizeof destination; ++i) destination[i] = expected[i] = (unsigned char)(i * 13 + i / 241);
    if (to < from) {
        for (i = 0; i < count; ++i) expected[(size_t)(to - destination) + i] = expected[(size_t)(from - destination) + i];
    } else {
        for (i = count; i > 0; --i)
            expected[(size_t)(to - destination) + i - 1] = expected[(size_t)(from - destination) + i - 1];
    }
    if (fast_move(to, from, count) != to) return 0;
    if (memcmp(destination, expected, sizeof destination) != 0) return 0;
    memset(expected + (to - destination) + count, 0x3C, guard / 2);
    if (fast_set(to + count, 0x3C, guard / 2) != to + count) return 0;
    return memcmp(destination, expected, sizeof destination) == 0;
}

/* The sign of the first differing bytes, as unsigned char. */
static int byte_loop_sign(const unsigned char *a, const unsigned char *b, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

/* Two equal blocks of count bytes, then one byte changed at position (none
 * when position is count) both ways: 0x80 against 0x7F orders as unsigned. */
static int compare_and_differ_agree(size_t count, size_t position)
{
    unsigned char *a = destination + 5, *b = source + 3;
    int pass;
    memcpy(a, b, count);
    for (pass = 0; pass < 2; ++pass) {
        int expected, ordered;
        if (position < count) {
            a[position] = pass ? 0x7F : 0x80;
            b[position] = pass ? 0x80 : 0x7F;
        }
        expected = byte_loop_sign(a, b, count);
        ordered = fast_compare(a, b, count);
        if ((ordered > 0) - (ordered < 0) != expected) return 0;
        if ((fast_differ(a, b, count) != 0) != (expected != 0)) return 0;
    }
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
    {
        static const size_t move_counts[] = {0, 1, 31, 100, 1000, 70000};
        static const long distances[] = {1, -1, 17, -17, 100, -100, 4096, -4096};
        for (size_t c = 0; c < sizeof move_counts / sizeof move_counts[0]; ++c)
            for (size_t d = 0; d < sizeof distances / sizeof distances[0]; ++d)
                if (!move_and_fill_are_exact(move_counts[c], distances[d])) {
                    printf("fast_move or fast_set failed: %llu bytes, distance %ld\n",
                           (unsigned long long)move_counts[c], distances[d]);
                    return 1;
                }
    }
    printf("moves and fills: exact\n");
    {
        static const size_t compare_counts[] = {0, 1, 7, 16, 33, 64, 65, 200, 4097};
        for (size_t c = 0; c < sizeof compare_counts / sizeof compare_counts[0]; ++c) {
            const size_t count = compare_counts[c];
            const size_t positions[] = {0, count / 2, count - 1, count};
            for (size_t p = 0; p < sizeof positions / sizeof positions[0]; ++p)
                if (positions[p] <= count && !compare_and_differ_agree(count, positions[p])) {
                    printf("fast_compare or fast_differ failed: %llu bytes, difference at %llu\n",
                           (unsigned long long)count, (unsigned long long)positions[p]);
                    return 1;
                }
        }
    }
    printf("compares: right\n");
    printf("outermost data cache: %llu bytes\n", (unsigned long long)data_cache_size(0));
    return 0;
}
