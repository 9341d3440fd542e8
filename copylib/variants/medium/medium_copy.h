// The medium path that copy_medium_avx512 and copy_medium_avx share: one
// algorithm at two vector widths W, for blocks of 64 bytes and more.
//
//   64 .. 2W bytes   the first and the last vector, overlapping in between
//   .. 4W            the first two and the last two
//   .. 6W            the first three and the last three
//   .. 8W            the first four and the last four
//   beyond           the first vector; then a loop of 4W-byte chunks, stores
//                    aligned to W, from the first W boundary past the
//                    destination; then the last four vectors
//
// Below 8W no loop and no branch on the alignment: a few moves, where the
// variants' one-vector loop runs up to eight times. Ordinary stores only:
// the path is for counts far below any non-temporal threshold.
//
// A width supplies its moves as a policy type:
//   width                 W, 32 or 64
//   copy_vectors<K>(d, s) K vectors (1 or 4) at d, unaligned loads and stores
//   copy_ends<K>(d, s, d_end, s_end)
//                         K vectors at d and K at d_end, in the order that
//                         suits the width
//   copy_chunk(d, s)      4 vectors, unaligned loads, stores aligned to W
//   finish()              after the last vector move (VZEROUPPER for 256-bit)
// defined in the routine's own file and called from a [[gnu::flatten]]
// function compiled for its instruction set, so that every move is inlined
// there and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace medium_copy {

template <class Moves, unsigned K>
inline void copy_both_ends(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    constexpr std::uint64_t span = K * Moves::width;
    Moves::template copy_ends<K>(d, s, d + count - span, s + count - span);
}

// Above 8W bytes.
template <class Moves>
inline void copy_with_loop(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    constexpr std::uint64_t width = Moves::width;
    constexpr std::uint64_t chunk = 4 * width;
    Moves::template copy_vectors<1>(d, s);
    // 1 to W: the first vector covers the bytes below the first boundary.
    const std::uint64_t skip = width - (reinterpret_cast<std::uintptr_t>(d) & (width - 1));
    const std::uint64_t tail = count - chunk;
    // Whole chunks from the boundary until they reach the tail; the last one
    // may run into the tail (never past the end), which rewrites those bytes
    // with the same values.
    const std::uint64_t loop_bytes = (tail - skip + chunk - 1) & ~(chunk - 1);
    unsigned char *d_end = d + skip + loop_bytes;
    const unsigned char *s_end = s + skip + loop_bytes;
    for (std::ptrdiff_t i = -static_cast<std::ptrdiff_t>(loop_bytes); i != 0; i += chunk) {
        Moves::copy_chunk(d_end + i, s_end + i);
    }
    Moves::template copy_vectors<4>(d + tail, s + tail);
}

// How the ladder's first step past 2W is laid out: as the compiler would
// (the medium routines: hinted, their code moved), or as the likely one,
// falling through from its test (the AVX-512 tuned entries, whose medium
// counts start past 2W: unhinted, they copied 320 to 384 bytes at 1.09 of
// memcpy instead of 1.20, 1536 at 0.93 instead of 0.98; tuned_routing_ratios,
// AMD EPYC, Zen 5).
enum class FirstStep : bool { as_compiled, likely };

// Above 2W bytes: the ladder past its first step, then `exit()`, whose
// value it returns. An exit that returns a value ends every step (the
// entries: each path with its own return); a void one runs once after the
// ladder (the medium routines, laid out as they always were). The one
// ladder, in the two shapes the compiler needs to lay out each as measured.
template <class Moves, FirstStep First, class Exit>
[[gnu::always_inline]] inline auto copy_above_two_vectors(unsigned char *d, const unsigned char *s,
                                                         std::uint64_t count, Exit exit)
{
    constexpr std::uint64_t width = Moves::width;
    const bool two_from_each_end = count <= 4 * width;
    const bool first_step = First == FirstStep::likely ? __builtin_expect(two_from_each_end, 1) : two_from_each_end;
    // Three from each end up to 6W: four would store 512 bytes for 320 (W 64).
    if constexpr (std::is_void_v<decltype(exit())>) {
        if (first_step) {
            copy_both_ends<Moves, 2>(d, s, count);
        } else if (count <= 6 * width) {
            copy_both_ends<Moves, 3>(d, s, count);
        } else if (count <= 8 * width) {
            copy_both_ends<Moves, 4>(d, s, count);
        } else {
            copy_with_loop<Moves>(d, s, count);
        }
        return exit();
    } else {
        if (first_step) {
            copy_both_ends<Moves, 2>(d, s, count);
            return exit();
        }
        if (count <= 6 * width) {
            copy_both_ends<Moves, 3>(d, s, count);
            return exit();
        }
        if (count <= 8 * width) {
            copy_both_ends<Moves, 4>(d, s, count);
            return exit();
        }
        copy_with_loop<Moves>(d, s, count);
        return exit();
    }
}

template <class Moves>
inline void copy_from_64_bytes(unsigned char *d, const unsigned char *s, std::uint64_t count)
{
    if (count <= 2 * Moves::width) {
        copy_both_ends<Moves, 1>(d, s, count);
    } else {
        copy_above_two_vectors<Moves, FirstStep::as_compiled>(d, s, count, [] {});
    }
    Moves::finish();
}

} // namespace medium_copy
