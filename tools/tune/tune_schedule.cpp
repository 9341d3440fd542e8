/*
 * Decides what a tuning run measures and for how long. make_tune_schedule turns the effort, the
 * machine's facts and an optional size limit into a TuneSchedule: it settles the top size first,
 * then derives the size lists and the pool from it. add_hot_size can put further sizes into the
 * finished plan. budget_for and share_of_time_left give the time limits while the sizes are being
 * measured.
 */
#include "tools/tune/tune_schedule.h"

#include <algorithm>

#include "measure/compare/effect_call.h"
#include "tools/tune/copy_pool.h"

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

// When CPUID names no cache: a generous guess at a server's last level.
constexpr std::uint64_t assumed_outermost_cache = 32 * MiB;

struct EffortSettings {
    double seconds_per_size;
    double most_seconds_per_size;
    double run_seconds;
    std::uint64_t bytes_per_timing;
};

EffortSettings settings_of(TuneEffort effort)
{
    switch (effort) {
    case TuneEffort::quick: return {0.15, 0.5, 14, 512 * KiB};
    case TuneEffort::thorough: return {4, 60, 0, 2 * MiB};
    case TuneEffort::normal: break;
    }
    // Reached for normal.
    return {0.3, 4, 45, MiB};
}

std::vector<std::uint64_t> powers_of_two(std::uint64_t from, std::uint64_t to)
{
    // `from` must not be 0, which doubling would never move. `to` is included only if doubling
    // lands on it.
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t size = from; size <= to; size *= 2) sizes.push_back(size);
    return sizes;
}

// 2^k and 1.5 x 2^k from `from` (a power of two) up to `to`.
std::vector<std::uint64_t> half_octaves(std::uint64_t from, std::uint64_t to)
{
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t size = from; size <= to; size *= 2) {
        sizes.push_back(size);
        // The half step is checked on its own, as it can pass `to` when the power of two does not:
        // 128 to 512 gives 128, 192, 256, 384, 512, without 768.
        if (size + size / 2 <= to) sizes.push_back(size + size / 2);
    }
    return sizes;
}

} // namespace

std::uint64_t TuneSchedule::copies_per_timing(std::uint64_t size) const
{
    // `size` must not be 0. With 512 KiB a timing, 128-byte blocks are copied 4096 times and a 16
    // MiB block once.
    return std::max<std::uint64_t>(1, bytes_per_timing / size);
}

double TuneSchedule::budget_for(double trial_seconds) const
{
    // At normal effort 48 trials of 0.05 s ask for 2.4 s; trials of 0.2 s would ask for 9.6 s and
    // get 4.
    return std::clamp(static_cast<double>(walked_trials) * trial_seconds, seconds_per_size, most_seconds_per_size);
}

TuneSchedule make_tune_schedule(TuneEffort effort, const TuneMachine &machine, std::uint64_t max_size)
{
    const EffortSettings settings = settings_of(effort);
    // Zeroed, so that both flags start false and pool_bytes can grow from 0 below.
    TuneSchedule plan{};
    plan.effort = effort;
    plan.processors = std::max(1u, machine.processors);
    plan.minimum_trials = 12;
    plan.walked_trials = 4 * plan.minimum_trials;
    plan.minimum_effect = default_minimum_effect;
    plan.seconds_per_size = settings.seconds_per_size;
    plan.most_seconds_per_size = settings.most_seconds_per_size;
    plan.run_seconds = settings.run_seconds;
    plan.bytes_per_timing = settings.bytes_per_timing;

    const std::uint64_t outermost = machine.outermost_cache != 0 ? machine.outermost_cache : assumed_outermost_cache;
    plan.size_goal = 4 * outermost;
    plan.outermost_cache = outermost;
    // Doubling may overshoot the goal: a 48 MiB cache asks for 192 MiB and gets 256 MiB.
    std::uint64_t top = 256 * KiB;
    while (top < plan.size_goal) top *= 2;
    // The requested top need not be a power of two: with 100 MiB the largest threshold size is 64
    // MiB.
    if (max_size != 0 && max_size < top) {
        top = std::max(256 * KiB, max_size);
        plan.limited_by_request = true;
    }
    const std::uint64_t budget = machine.available_memory / 2;
    while (machine.available_memory != 0 && top > 256 * KiB &&
           pool_bytes_needed(top, plan.processors, plan.outermost_cache) > budget) {
        top /= 2;
        plan.capped_by_memory = true;
    }
    plan.threshold_sizes = powers_of_two(256 * KiB, top);
    plan.hot_sizes = half_octaves(128, std::min(top, 16 * MiB));
    // The maximum over all sizes lets one allocation serve the whole walk.
    for (std::uint64_t size : plan.threshold_sizes)
        plan.pool_bytes = std::max(plan.pool_bytes, pool_bytes_needed(size, plan.processors, plan.outermost_cache));
    return plan;
}

void add_hot_size(TuneSchedule &plan, std::uint64_t size)
{
    // The search relies on the list being sorted, and inserting at the place found keeps it so:
    // 129 goes between 128 and 192.
    const auto place = std::lower_bound(plan.hot_sizes.begin(), plan.hot_sizes.end(), size);
    if (place == plan.hot_sizes.end() || *place != size) plan.hot_sizes.insert(place, size);
}

double share_of_time_left(double seconds_left, std::size_t sizes_left, double least_per_size)
{
    const double left = std::max(0.0, seconds_left);
    // sizes_left counts the size about to be measured. With 10 s left, 5 sizes and 0.3 s least, it
    // may take 10 - 4 * 0.3 = 8.8 s; with 1 s left the reserve exceeds the time, and the even 0.2
    // s holds.
    const std::size_t after = sizes_left > 0 ? sizes_left - 1 : 0;
    const double even = left / static_cast<double>(after + 1);
    return std::max(even, left - static_cast<double>(after) * least_per_size);
}
