// The move and fill families, beside the copy ones:
//   ROUTINE/size:N/disjoint, /forward:D, /backward:D   a move on hot blocks
//   ROUTINE/size:N/offset:K                               a fill on a hot block
//   ROUTINE/distribution:NAME/pool:LEVEL, ROUTINE/size:N/pool:LEVEL
//                                                      calls in the cache-state pools
// each also as CHALLENGER_vs_REFERENCE in paired trials when copylib's
// routine is there to pair with the C library's.
#pragma once

#include "bench/move_set/move_set_options.h"
#include "bench/workloads/workload_options.h"

// Reads the shipped move and fill distributions and those the options name,
// states them in the context and registers the benchmarks. false, with every
// fault on standard error, when a distribution or the cache sizes cannot be
// read.
bool register_move_set(const WorkloadOptions &workload_options, const MoveSetOptions &options);
