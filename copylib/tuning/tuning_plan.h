// The tuning plan: the counts fast_copy copies with the string move (REP
// MOVSB) and with the medium path, instead of the bound variant. Read from
// COPYLIB_STRING_MOVE and COPYLIB_MEDIUM_COPY once per process, or set by a
// program (a test, copylib_tune) through set_tuning_plan (tuned_binding.h, the
// binder, which stores it here).
#pragma once

#include <atomic>
#include <cstdint>

#include "copylib/copylib_export.h"
#include "copylib/tuning/atomic_count_ranges.h"
#include "copylib/tuning/count_ranges.h"

struct TuningPlan {
    CountRanges string_move;
    CountRanges medium_copy;
};

// Where the plan in force came from.
enum class TuningPlanSource : std::uint8_t {
    environment, // read from the variables (each part empty when unset or refused)
    program,     // set_tuning_plan
};

// The plan as read from the environment (once), or as last set below.
TuningPlan tuning_plan_in_force();
TuningPlanSource tuning_plan_source();

// The plan from the environment alone, whatever a program has set: the one
// that decides fast_copy's binding.
TuningPlan environment_tuning_plan();

// Makes `plan` the plan in force, for the binder's set_tuning_plan, which
// then applies it.
void store_program_tuning_plan(const TuningPlan &plan);

bool tuning_plan_is_empty(const TuningPlan &plan);

// The plan a program set, kept apart from the environment's record.
struct ProgramTuningPlan {
    std::atomic<std::uint8_t> set; // 0: none set, the environment's plan is in force
    AtomicCountRanges string_move;
    AtomicCountRanges medium_copy;
};

COPYLIB_HIDDEN extern ProgramTuningPlan program_tuning_plan;
