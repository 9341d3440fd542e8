#!/usr/bin/env bash
# Cross-builds the Windows executables (x86-64, self-contained) from the same
# sources with the MinGW-w64 compilers: the three programs, copylib_info and
# the checks the native tests run under Wine. They land in <build-folder>/bin.
# Usage: tools/build_windows.sh [--help | build-folder]   (default: build-windows)
set -euo pipefail
# --help: the comment above, and nothing done.
[[ ${1-} != --help ]] || { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0; }
cd "$(dirname "$0")/.."

build=$(realpath -m "${1:-build-windows}")
tools/install_dependencies.sh windows

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCOPY_BENCH_TESTS=OFF -DCOPY_BENCH_BENCHMARKS=OFF \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build/bin" >/dev/null
cmake --build "$build" --parallel "$(nproc)" \
    --target copy_bench_dispatch copy_bench_movsb copy_bench_stream copylib_info \
    callee_saved_check print_rate_lines
