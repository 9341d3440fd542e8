// The route table: a plan compiled for one variant. A pure function of the
// two (no state is read or written, no entry is named): the routes in the
// order a count is tested against them, the lowest count any route takes,
// and for each class of counts (route_class_of) its bound and the two
// routines on either side of it. The binder (tuned_binding.h) publishes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "copylib/copy_function.h"
#include "copylib/tuning/count_ranges.h"
#include "copylib/tuning/tuning_plan.h"

// Medium ranges first, then string-move ranges; one more where a medium
// range is split at the AVX-512 variants' pair move.
inline constexpr std::size_t max_tuned_routes = 2 * max_count_ranges + 1;

// Two classes per bit length b of the count, split at 1.5 times 2^b: class
// 2b holds the counts from 2^b below 1.5 x 2^b, class 2b + 1 the rest up to
// 2^(b+1) - 1 (class 0 holds 0 and 1; class 1 none). A tuning run's sizes
// step by half octaves, so its range bounds fall at class starts, where they
// need no comparison inside a class.
inline constexpr std::size_t route_classes = 128;

// BSR on count | 1, the index b of the highest set bit (0 for 0 and 1), and
// the bit below it: class 2b + that bit. (63 minus the leading zeros,
// unsigned: no sign extension after the BSR; for b = 0 the shift by 63
// leaves 0.) Constant time, no branch.
[[gnu::always_inline]] inline std::uint64_t route_class_of(std::uint64_t count)
{
    const unsigned top = 63u - static_cast<unsigned>(__builtin_clzll(count | 1));
    return 2 * std::uint64_t{top} + ((count >> ((top - 1) & 63)) & 1);
}

struct TunedRoute {
    std::uint64_t from;
    std::uint64_t to; // unbounded_count: no upper bound
    CopyFunction routine;
};

// A class's counts below `bound` take routine[0], the others routine[1].
// nullptr in both: the class holds two or more of the plan's bounds, and
// its counts are tested against the routes in order (a crowded class).
struct RouteClass {
    std::uint64_t bound;
    CopyFunction routine[2];
};

struct RouteTable {
    CopyFunction variant;
    std::uint64_t lowest_start; // unbounded_count when no route applies
    // Past the AVX-512 variants' short path, what their entries copy inline:
    // the counts from size_class::pair_move_end below variant_end take the
    // variant (its bulk path), those from there below medium_end the 64-byte
    // medium path (an end equal to its start: no count does).
    std::uint64_t variant_end;
    std::uint64_t medium_end;
    std::size_t size;
    TunedRoute routes[max_tuned_routes];
    RouteClass classes[route_classes];
};

// Compiles `plan` for `variant` into `table` (filled in place: a returned
// copy could become a memcpy call on fast_copy's first call). The medium
// ranges come first, so where the lists overlap the medium path wins; they
// are left out whole when medium_copy_refusal refuses them.
void compile_route_table(CopyFunction variant, const TuningPlan &plan, RouteTable &table);

// The routine the table gives `count`: the first route holding it, else the
// variant.
CopyFunction route_in_table(const RouteTable &table, std::uint64_t count);

// How many routes `plan` gives counts over `variant` (0: the plan changes
// nothing there).
std::size_t route_count(const TuningPlan &plan, CopyFunction variant);

// The medium routine that goes with a variant (copy_medium_avx512 for the
// AVX-512 variants, copy_medium_avx for copy_avx), or nullptr with the
// reason in *why_not (why_not may be null).
CopyFunction medium_copy_for(CopyFunction variant, const char **why_not);

// The medium routine of `width` bytes (32 or 64; 0: the variant's own) that
// a processor running `variant` runs too, or nullptr with the reason.
CopyFunction medium_copy_of_width(CopyFunction variant, std::uint32_t width, const char **why_not);

// Why a medium-copy list is refused as a whole over `variant` (the variant
// has no medium path, or a range names a width it cannot run); nullptr
// when the list applies, or is empty.
const char *medium_copy_refusal(CopyFunction variant, const CountRanges &ranges);
