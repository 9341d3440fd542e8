// The byte counts where the variants' short paths change moves: the one
// place they are spelled. The tuned entries and the route table read them
// from here, and the disassembly check reads this file for the comparisons
// it expects (keep each as `inline constexpr std::uint64_t name = N;`).
#pragma once

#include <cstdint>

namespace size_class {

// copy_short and copy_sse2_short copy the counts below it; every variant but
// the AVX-512 ones ends its short path there.
inline constexpr std::uint64_t short_copy_end = 64;
// copy_avx512bw's one byte-masked move copies the counts below it.
inline constexpr std::uint64_t masked_move_end = 65;
// The AVX-512 variants' pair of 64-byte moves (the first and the last 64)
// copies the counts from short_copy_end below it; beyond, their bulk path.
// The 64-byte medium path copies the same counts the same way, so a plan's
// 64-byte medium range starts there at the earliest.
inline constexpr std::uint64_t pair_move_end = 129;

} // namespace size_class
