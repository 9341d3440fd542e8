// What a tuning run measures: the sizes, the pool the copies walk, the
// repetitions; all decided before any copy, from the machine's facts.
#pragma once

#include <cstdint>
#include <vector>

enum class TuneEffort { quick, normal, thorough };

struct TuneMachine {
    std::uint64_t outermost_cache;  // data_cache_size(0); 0 when unknown
    unsigned processors;            // members of the copy team
    std::uint64_t available_memory; // bytes; 0 when unknown
};

struct TunePlan {
    TuneEffort effort;
    // Non-temporal threshold: powers of two from 256 KiB to at least four
    // times the outermost cache, unless memory or max_size caps them.
    std::vector<std::uint64_t> threshold_sizes;
    // The same blocks again and again (hot where they fit the caches): from
    // 128 bytes to 16 MiB (or the top size), two sizes an octave (2^k and
    // 1.5 x 2^k), for the string move and the medium path against the variant.
    std::vector<std::uint64_t> hot_sizes;
    std::uint64_t size_goal;    // four times the outermost cache
    bool capped_by_memory;      // the sizes stop short of size_goal for lack of memory
    bool limited_by_request;    // --max-size stopped them
    std::uint64_t outermost_cache; // as CPUID reports it, or an assumed 32 MiB
    std::uint64_t pool_bytes;   // the allocation, enough for every size and member
    unsigned processors;
    std::uint64_t bytes_per_repetition;
    int repetitions_small;      // up to 64 MiB
    int repetitions_medium;     // up to 512 MiB
    int repetitions_large;      // beyond

    int repetitions(std::uint64_t size) const;
    // At least one copy; enough copies of small blocks to fill a repetition.
    std::uint64_t copies_per_repetition(std::uint64_t size) const;
};

// max_size 0: no limit. Half the available memory is the most the pool may
// take, so that other work on the machine keeps room.
TunePlan make_tune_plan(TuneEffort effort, const TuneMachine &machine, std::uint64_t max_size);
