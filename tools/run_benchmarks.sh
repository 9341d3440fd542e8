#!/usr/bin/env bash
# Builds the programs and runs each once with its defaults (16384 bytes, offset 0),
# after what the copy library detects on this machine.
# Usage: tools/run_benchmarks.sh [--help]
set -euo pipefail
# --help: the comment above, and nothing done.
[[ ${1-} != --help ]] || { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0; }
cd "$(dirname "$0")/.."

tools/install_dependencies.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target copy_bench_dispatch copy_bench_movsb copy_bench_stream copylib_info >/dev/null
echo "== copylib_info"
build/tools/copylib_info
for program in copy_bench_dispatch copy_bench_movsb copy_bench_stream; do
    echo "== $program"
    "build/programs/$program"
done
