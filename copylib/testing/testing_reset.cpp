/*
 * Overwrites the library's cached processor facts, environment readings and bound entry points
 * with their start values, so one process can run first-call selection repeatedly, say under
 * different emulated processors. The relaxed stores order nothing between threads, so the caller
 * must keep the library idle meanwhile.
 */
#include "copylib/testing/testing_reset.h"

#include "copylib/processor/data_cache_info.h"
#include "copylib/compare/fast_compare_target.h"
#include "copylib/fast_copy_target.h"
#include "copylib/move/fast_move_target.h"
#include "copylib/set/fast_set_target.h"
#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/processor/nontemporal_threshold_environment.h"
#include "copylib/processor/processor_level_cache.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuning_environment.h"
#include "copylib/tuning/tuning_plan.h"

namespace {

void reset_data_cache_info()
{
    data_cache_info.done.store(0, std::memory_order_relaxed);
    for (auto &size : data_cache_info.level_size) size.store(0, std::memory_order_relaxed);
}

// Back to the environment's plan, not yet read, and copy_tuned unbound.
void reset_tuning_state()
{
    environment_ranges_record.state.store(tuning_environment_not_read, std::memory_order_relaxed);
    program_tuning_plan.set.store(0, std::memory_order_relaxed);
    // copy_tuned reads just the published routes, so with the plan cleared but this left out it
    // would go on applying the old one.
    unbind_tuned_routes();
}

} // namespace

void reset_copylib_state()
{
    instruction_set_level_cache.store(level_not_computed, std::memory_order_relaxed);
    reset_data_cache_info();
    nontemporal_threshold.store(0, std::memory_order_relaxed);
    environment_threshold_record.state.store(environment_not_read, std::memory_order_relaxed);
    // Resetting the cached level alone would not be enough: a target already bound to a variant
    // would keep being called without passing through its dispatcher.
    fast_copy_target.store(fast_copy_dispatch, std::memory_order_relaxed);
    fast_move_target.store(fast_move_dispatch, std::memory_order_relaxed);
    fast_set_target.store(fast_set_dispatch, std::memory_order_relaxed);
    fast_compare_target.store(fast_compare_dispatch, std::memory_order_relaxed);
    fast_differ_target.store(fast_differ_dispatch, std::memory_order_relaxed);
    reset_tuning_state();
}
