// A paired ratio as a benchmark's counters: `name` (the median ratio),
// `name_low` and `name_high` (its 95% interval). A bound the engine left
// unbounded (too few trials) is left out, as JSON has no infinity.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "measure/compare/comparison.h"

void set_ratio_counters(benchmark::State &state, const std::string &name, const ContenderResult &result);
