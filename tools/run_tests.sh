#!/usr/bin/env bash
# Builds everything and runs every test: the normal build (with the programs
# also run on emulated older processors under qemu, and the Windows
# executables under Wine, and a second build with a shared copylib), then the
# unit and program tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer; last a short run of every fuzz target (clang's
# libFuzzer), which fails on any finding.
# Usage: tools/run_tests.sh [--help]
set -euo pipefail
# --help: the comment above, and nothing done.
[[ ${1-} != --help ]] || { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0; }
cd "$(dirname "$0")/.."

tools/install_dependencies.sh emulated windows packaging

jobs=$(nproc)
tools/build_windows.sh build-windows
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPY_BENCH_WINDOWS_BUILD="$PWD/build-windows"
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPY_BENCH_SANITIZE=ON -DCOPY_BENCH_BENCHMARKS=OFF
cmake --build build-sanitize --parallel "$jobs"
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" -L 'unit|program'

# Every fuzz target for an equal share of two and a half minutes (at least
# five seconds each): new targets shorten the share, not the budget.
fuzz_targets=(fuzz/corpus/*/)
fuzz_seconds=$((150 / ${#fuzz_targets[@]}))
tools/fuzz.sh "$((fuzz_seconds < 5 ? 5 : fuzz_seconds))"
