/* The copy library's public interface: the copy, move, fill and compare entry
 * points, each bound on its first call to the routine that suits the processor, and
 * the processor facts that choose them. Plain C functions, usable from C and
 * C++. */
#ifndef COPYLIB_COPYLIB_H
#define COPYLIB_COPYLIB_H

#include <stdint.h>

#include "copylib/compare_function.h"
#include "copylib/copy_function.h"
#include "copylib/copylib_export.h"
#include "copylib/set_function.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Vendor codes reported by processor_identity. */
typedef uint32_t ProcessorVendor;
enum {
    PROCESSOR_VENDOR_OTHER = 0,
    PROCESSOR_VENDOR_INTEL = 1,
    PROCESSOR_VENDOR_AMD = 2,
    PROCESSOR_VENDOR_VIA = 3, /* VIA or Centaur */
    PROCESSOR_VENDOR_CYRIX = 4,
    PROCESSOR_VENDOR_NEXGEN = 5
};

/* Copies count bytes from source to destination and returns destination.
 * The first call chooses the variant for this processor; later calls go
 * straight to it. */
COPYLIB_API void *fast_copy(void *destination, const void *source, uint64_t count);

/* The routine fast_copy forwards to now: the dispatcher before the first
 * call, the chosen variant afterwards. Runs no selection. */
COPYLIB_API CopyFunction get_fast_copy_target(void);

/* Copies count bytes from source to destination and returns destination. The
 * blocks may overlap in either direction and at any distance: destination
 * then holds what source held before the call. The first call chooses the
 * routine for this processor; later calls go straight to it. */
COPYLIB_API void *fast_move(void *destination, const void *source, uint64_t count);

/* Writes the byte value (converted to unsigned char) to count bytes at
 * destination and returns destination. Bound on its first call like
 * fast_move. */
COPYLIB_API void *fast_set(void *destination, int value, uint64_t count);

/* The routines fast_move and fast_set forward to now: their dispatchers
 * before the first call, the chosen routines afterwards. Run no selection. */
COPYLIB_API CopyFunction get_fast_move_target(void);
COPYLIB_API SetFunction get_fast_set_target(void);

/* Compares count bytes of first and second as unsigned char, as memcmp does:
 * less than, equal to or greater than 0 as first is below, equal to or above
 * second at the first byte where they differ (only the sign is promised).
 * Reads no byte outside the two blocks but within the aligned 16-byte units
 * their bytes lie in. Bound on its first call like fast_move. */
COPYLIB_API int fast_compare(const void *first, const void *second, uint64_t count);

/* 0 when count bytes of first and second are equal, otherwise not 0, as
 * bcmp does; cheaper than fast_compare when the order does not matter. Reads
 * and binds like fast_compare. */
COPYLIB_API int fast_differ(const void *first, const void *second, uint64_t count);

/* The routines fast_compare and fast_differ forward to now: their
 * dispatchers before the first call, the chosen routines afterwards. Run no
 * selection. */
COPYLIB_API CompareFunction get_fast_compare_target(void);
COPYLIB_API CompareFunction get_fast_differ_target(void);

/* How far the processor gets up the chain of instruction-set tests:
 * 4, 5, 6, 8 to 16. 11 or more: AVX usable; 15: AVX-512F; 16: AVX-512BW/DQ/VL. */
COPYLIB_API int32_t instruction_set_level(void);

/* Vendor code, family and model from CPUID leaves 0 and 1. Null pointers are
 * skipped. Always returns 0. */
COPYLIB_API int32_t processor_identity(ProcessorVendor *vendor, uint32_t *family, uint32_t *model);

/* 0: prefer aligned loads with shifts; 1 or 2: unaligned 16-byte loads are good. */
COPYLIB_API int32_t unaligned_load_rating(void);

/* 0: avoid 256-bit moves; 1 or 2: 256-bit moves are good. */
COPYLIB_API int32_t store256_rating(void);

/* Data-cache size in bytes of level 1 to 4, or of the outermost known level
 * for 0. 0 when unknown or for a level above 4. */
COPYLIB_API uint64_t data_cache_size(uint32_t level);

/* Blocks whose bulk exceeds this many bytes are written with non-temporal
 * stores. The default is half the outermost data cache, or 4 MiB; a valid
 * COPYLIB_NONTEMPORAL_THRESHOLD in the environment (a byte count with an
 * optional K, M or G suffix, read once) replaces it. */
COPYLIB_API uint64_t get_nontemporal_threshold(void);

/* Sets the threshold (0 restores the default) and returns the one in force. */
COPYLIB_API uint64_t set_nontemporal_threshold(uint64_t count);

#ifdef __cplusplus
}
#endif

#endif
