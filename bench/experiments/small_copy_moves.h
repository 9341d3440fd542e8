// The short-copy moves the cold-pool experiment compares: each isolates one
// choice of copy_avx512bw's masked path (a masked load, a masked store, the
// 64-byte span they cover) against plain moves. Below 64 bytes each uses its
// own moves; from 64 bytes up each calls copy_avx512f, so that two routines
// differ only in their short path. All need AVX-512BW, AVX-512VL and BMI2:
// call them only where copylib's instruction_set_level() is 16 or more.
#pragma once

#include <cstdint>

namespace small_copy_moves {

// copy_avx512bw's short path: one byte-masked load and one byte-masked store.
void *masked_load_masked_store(void *destination, const void *source, std::uint64_t count);
// A byte-masked load, then a plain 64-byte store: writes 64 bytes.
void *masked_load_full_store(void *destination, const void *source, std::uint64_t count);
// A plain 64-byte load, then a byte-masked store: reads 64 bytes.
void *full_load_masked_store(void *destination, const void *source, std::uint64_t count);
// A plain 64-byte load and store: reads and writes 64 bytes, masks nothing.
void *full_load_full_store(void *destination, const void *source, std::uint64_t count);
// Plain moves of exactly the count: the first and the last 32, 16, 8, 4 or 2
// bytes, overlapping in the middle, or the one byte.
void *overlapping_ends(void *destination, const void *source, std::uint64_t count);

} // namespace small_copy_moves
