#include "copylib/tuning/tuning_plan.h"

#include "copylib/tuning/tuning_environment.h"

constinit ProgramTuningPlan program_tuning_plan{};

// Every plan is filled in place, part by part: a returned or assigned copy
// of the whole record could become a memcpy call on fast_copy's first call.
namespace {

// The accepted ranges of a variable; none when it is unset or refused.
void load_environment_part(TuningVariable variable, CountRanges &ranges)
{
    const EnvironmentRanges found = environment_ranges(variable);
    ranges.size = 0;
    if (!found.present || found.text.verdict != CountRangesVerdict::accepted) return;
    // Field by field: a whole-range copy would be one 16-byte vector move.
    for (std::size_t i = 0; i < found.text.ranges.size; ++i) {
        ranges.ranges[i].from = found.text.ranges.ranges[i].from;
        ranges.ranges[i].to = found.text.ranges.ranges[i].to;
        ranges.ranges[i].width = found.text.ranges.ranges[i].width;
    }
    ranges.size = found.text.ranges.size;
}

void load_environment_plan(TuningPlan &plan)
{
    load_environment_part(TuningVariable::string_move, plan.string_move);
    load_environment_part(TuningVariable::medium_copy, plan.medium_copy);
}

void load_plan_in_force(TuningPlan &plan)
{
    if (tuning_plan_source() == TuningPlanSource::environment) return load_environment_plan(plan);
    program_tuning_plan.string_move.load(plan.string_move);
    program_tuning_plan.medium_copy.load(plan.medium_copy);
}

} // namespace

TuningPlan environment_tuning_plan()
{
    TuningPlan plan;
    load_environment_plan(plan);
    return plan;
}

TuningPlan tuning_plan_in_force()
{
    TuningPlan plan;
    load_plan_in_force(plan);
    return plan;
}

TuningPlanSource tuning_plan_source()
{
    return program_tuning_plan.set.load(std::memory_order_acquire) != 0 ? TuningPlanSource::program
                                                                        : TuningPlanSource::environment;
}

void store_program_tuning_plan(const TuningPlan &plan)
{
    program_tuning_plan.string_move.store(plan.string_move);
    program_tuning_plan.medium_copy.store(plan.medium_copy);
    program_tuning_plan.set.store(1, std::memory_order_release);
}

bool tuning_plan_is_empty(const TuningPlan &plan)
{
    return plan.string_move.size == 0 && plan.medium_copy.size == 0;
}
