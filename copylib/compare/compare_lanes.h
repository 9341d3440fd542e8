// The compare operations of a width policy V of copylib/vectors/, one
// specialisation per width (sse2_compare_lanes.h, avx_compare_lanes.h,
// avx512_compare_lanes.h). Each provides:
//
//   short_limit                 the longest block compare_short takes
//   compare_short<Answer>       0 to short_limit bytes
//   Difference                  what one vector pair leaves: whether, not
//                               where, the bytes differ
//   difference(x, a, b)         x: of the V::size bytes at a and b
//   include(x, y), any(x)       x: the union of x and y; whether x holds a
//                               difference
//
// Vectors pass by reference: by value, a baseline template's call would
// change with the instruction set (-Wpsabi).
//   differing_bytes(a, b)       a bit per byte of the vector, set where the
//                               bytes differ
//   order_of(a, b)              optional: -1, 0 or 1, the order of the
//                               first differing bytes of one vector pair,
//                               found without a branch
#pragma once

template <class V>
struct CompareLanes;
