#include "copylib/testing/testing_reset.h"

#include "copylib/processor/data_cache_info.h"
#include "copylib/fast_copy_target.h"
#include "copylib/processor/nontemporal_threshold.h"
#include "copylib/processor/nontemporal_threshold_environment.h"
#include "copylib/processor/processor_level_cache.h"

namespace {

void reset_data_cache_info()
{
    data_cache_info.done.store(0, std::memory_order_relaxed);
    for (auto &size : data_cache_info.level_size) size.store(0, std::memory_order_relaxed);
}

} // namespace

void reset_copylib_state()
{
    instruction_set_level_cache.store(level_not_computed, std::memory_order_relaxed);
    reset_data_cache_info();
    nontemporal_threshold.store(0, std::memory_order_relaxed);
    environment_threshold_record.state.store(environment_not_read, std::memory_order_relaxed);
    fast_copy_target.store(fast_copy_dispatch, std::memory_order_relaxed);
}
