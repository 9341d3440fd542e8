// What a tuning run measures: the sizes, the pool the copies walk, the
// trials' length and budgets; all decided before any copy, from the
// machine's facts.
#pragma once

#include <cstdint>
#include <vector>

enum class TuneEffort { quick, normal, thorough };

struct TuneMachine {
    std::uint64_t outermost_cache;  // data_cache_size(0); 0 when unknown
    unsigned processors;            // members of the copy team
    std::uint64_t available_memory; // bytes; 0 when unknown
};

struct TuneSchedule {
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
    // Trials are added at a size until every interval decides or its time
    // budget is spent: seconds_per_size, or for a walked size whose trials
    // are long the time of walked_trials of them, up to most_seconds_per_size.
    std::size_t minimum_trials;
    // Four times the least: beyond the caches the trials' ratios spread
    // widely, and an interval over 12 of them (the 3rd to the 10th) seldom
    // decides a lead of 10 to 20%.
    std::size_t walked_trials;
    // The smallest ratio beyond 1 worth calling a lead (0.02: 2%).
    double minimum_effect;
    double seconds_per_size;
    double most_seconds_per_size;
    // What the whole run should take, shared out among its sizes as it goes
    // (0: no limit).
    double run_seconds;
    // What one timing copies in the caches: short, so that a slow spell of
    // the machine meets every strategy of a trial alike.
    std::uint64_t bytes_per_timing;

    // At least one copy; enough copies of small blocks to fill a timing.
    std::uint64_t copies_per_timing(std::uint64_t size) const;
    // The budget of a size one of whose trials took `trial_seconds`.
    double budget_for(double trial_seconds) const;
};

// max_size 0: no limit. Half the available memory is the most the pool may
// take, so that other work on the machine keeps room.
TuneSchedule make_tune_schedule(TuneEffort effort, const TuneMachine &machine, std::uint64_t max_size);

// `size` among the hot sizes, in order and once: a count where two
// contenders part, between the half octaves (e.g. the first past a variant's
// short path), so that a range can begin where they part.
void add_hot_size(TuneSchedule &plan, std::uint64_t size);

// What the size about to be measured may take of the time left: all of it
// but the least budget of each size after it, and never less than an even
// share. Most sizes decide long before their budget; the walk's largest,
// whose trials take longest, come last in their sweep and need the time the
// others left.
double share_of_time_left(double seconds_left, std::size_t sizes_left, double least_per_size);
