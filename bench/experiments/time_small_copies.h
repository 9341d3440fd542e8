// One benchmark of the experiment: a routine replaying the drawn calls on
// the slots of a cache-state pool, walked in one of the walk shapes.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/experiments/walk_shapes.h"
#include "bench/workloads/cache_pools.h"
#include "bench/workloads/copy_sequence.h"
#include "copylib/copy_function.h"

struct ExperimentRoutine {
    std::string name;
    CopyFunction copy;
    std::string label; // what its moves are, shown beside every result
};

struct SmallCopyWork {
    std::shared_ptr<const std::vector<CopyCall>> calls; // one iteration replays them all
    PoolLevel level;
    std::uint64_t pool_bytes;
    WalkShape shape;
};

// Times each iteration on its own and reports ticks per call of the median
// iteration, as the suite's pool benchmarks do. Afterwards a few calls are
// made again into cleared slots: a routine whose count bytes do not arrive
// reports an error instead of a figure (the bytes some routines write past
// the count are not checked).
void time_small_copies(benchmark::State &state, const ExperimentRoutine &routine, const SmallCopyWork &work);
