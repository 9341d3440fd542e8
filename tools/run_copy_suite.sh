#!/usr/bin/env bash
# Builds the benchmark suite, times fast_copy, memcpy, REP MOVSB and the
# 64-byte loop from 1 byte to 256 MiB with repetitions, and compares them side
# by side in the paired family's shuffled trials; keeps the results (every
# repetition, and the aggregates) in out/suite.json and prints the figures
# table. Takes about twelve minutes on a quiet machine.
# Usage: tools/run_copy_suite.sh [--help | Google Benchmark option...]
#   The options replace the default filter and repetitions, e.g.
#   --benchmark_filter='/size:65536/' --benchmark_repetitions=9
# tools/run_copy_suite.sh --workloads [option...]
#   Instead: the same four routines replaying the shipped size distributions
#   and copying 4 KiB to 64 MiB in the cache-state pools (L1, L2, LLC, cold),
#   into out/workloads.json; about two minutes. The options are added to the
#   defaults, e.g. --distribution=service-9.csv --cache_sizes=48K,1M,32M.
set -euo pipefail
# --help: the comment above, and nothing done.
[[ ${1-} != --help ]] || { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0; }
cd "$(dirname "$0")/.."

tools/install_dependencies.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target copy_suite >/dev/null
mkdir -p out

results=out/suite.json
options=("$@")
if [[ ${1-} == --workloads ]]; then
    results=out/workloads.json
    options=(--benchmark_filter='^(fast_copy|memcpy|copy_movsb|load_store_loop_64)/[^/]+/pool:'
             --benchmark_repetitions=3 --benchmark_min_time=0.1 "${@:2}")
elif [[ ${#options[@]} -eq 0 ]]; then
    options=(--benchmark_filter='^((fast_copy|memcpy|copy_movsb|load_store_loop_64)/size:[0-9]+/dst:|paired/)'
             --benchmark_repetitions=5 --benchmark_min_time=0.1)
fi
# The console shows the aggregates; the file keeps the repetitions too, which
# tools/results/compare.py tests two runs on.
build/bench/copy_suite "${options[@]}" --benchmark_display_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json
tools/results/figures.py "$results"
