// A routine an entry point can be bound to, by name and by what it needs: the
// move and fill routines' tables for tools, tests and benchmarks.
#pragma once

#include <cstdint>
#include <span>

template <class Function>
struct RoutineEntry {
    const char *name;
    Function routine;
    // The lowest instruction_set_level() at which the routine may run, and
    // the extensions that level stands for.
    std::int32_t minimum_level;
    const char *extensions;
};

// The entry's name, or `otherwise` when no entry holds the routine.
template <class Function>
const char *routine_name_in(std::span<const RoutineEntry<Function>> entries, Function routine, const char *otherwise)
{
    for (const RoutineEntry<Function> &entry : entries) {
        if (entry.routine == routine) {
            return entry.name;
        }
    }
    return otherwise;
}
