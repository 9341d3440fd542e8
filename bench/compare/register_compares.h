// The compare family, beside the copy, move and fill ones:
//   ROUTINE/size:N/CASE                          a compare on hot blocks, CASE
//                                                equal, first, middle or last
//                                                (where the first difference is)
//   ROUTINE/distribution:NAME/pool:LEVEL         calls replayed in the
//                                                cache-state pools
// for fast_compare and memcmp (the memcmp-* distributions) and fast_differ
// and bcmp (the bcmp-* ones); a user's distributions for both. Each also as
// fast_compare_vs_memcmp and fast_differ_vs_bcmp in paired trials.
#pragma once

#include "bench/compare/compare_options.h"
#include "bench/workloads/workload_options.h"

// Reads the shipped compare distributions and those the options name, states
// them in the context and registers the benchmarks. false, with every fault
// on standard error, when a distribution or the cache sizes cannot be read.
bool register_compares(const WorkloadOptions &workload_options, const CompareOptions &options);
