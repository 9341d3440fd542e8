// The canary in the suite: read when the first benchmark starts, between
// benchmarks (at most once a second, so that it costs the run next to
// nothing) and after the last. Its spread goes into the context as `canary`
// ("cache 1.4%, memory 3.1% over 12 samples", the extremes) and, as
// `canary_moves`, what the warning judges (measure/canary/canary_warning.h):
// a run that was not steady says so in one line on standard error.
#pragma once

#include <string>

// Runs the benchmarks the options chose, as benchmark::RunSpecifiedBenchmarks
// would, with the canary read through the run. The context of JSON and CSV
// output is written at the end, so that it can hold the canary; the console
// prints its context at the start, as ever, and the canary's line after the
// tables. Returns what could not be written to ("standard output", "the
// results file"), "" when every report reached its stream.
std::string run_benchmarks_with_canary();
