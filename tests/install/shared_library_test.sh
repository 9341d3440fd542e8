#!/usr/bin/env bash
# Builds the project with a shared copylib (BUILD_SHARED_LIBS=ON) and proves
# it: copy_bench_dispatch loads it, it exports the public interface and
# nothing else, its routines keep the instruction discipline (fast_copy
# included: one load and one indirect jump, no global offset table), the copy
# and program tests pass, and it installs and serves both consumers.
# Usage: shared_library_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
build=$work/build
prefix=$work/prefix
here=$(dirname "$(realpath "$0")")
fail() { echo "FAIL: $*" >&2; exit 1; }

copy_tests=(variant_test misalignment_test dispatcher_test copylib_info_test program_test move_test set_test
    entry_binding_test)
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON \
    -DCOPY_BENCH_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target copylib_shared copy_bench_dispatch copy_bench_movsb \
    copy_bench_stream copylib_info copylib_tune copylib_paired_run copylib_preload "${copy_tests[@]}" >/dev/null
library=$(realpath "$build/copylib/libcopylib.so")

readelf -d "$build/programs/copy_bench_dispatch" | grep -q 'NEEDED.*\[libcopylib\.so\.1\]' ||
    fail "copy_bench_dispatch does not load libcopylib.so.1"

exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
expected="data_cache_size fast_compare fast_copy fast_differ fast_move fast_set get_fast_compare_target get_fast_copy_target \
get_fast_differ_target get_fast_move_target get_fast_set_target \
get_nontemporal_threshold instruction_set_level \
processor_identity set_nontemporal_threshold store256_rating unaligned_load_rating "
[[ $exported == "$expected" ]] || fail "libcopylib.so exports: $exported"

python3 "$source/tests/copylib/disassembly_check.py" "$library" "$build/kernels/libkernels.a"

# The tests of the copy routines and of the programs, which run
# copy_bench_dispatch on the shared library. Anchored: the labels are
# matched as a regular expression, and real_programs contains "program".
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -L '^(unit|program)$' \
    -E '_NOT_BUILT'

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[[ -f $prefix/lib/libcopylib.so.1 ]] || fail "no libcopylib.so.1 installed"
output=$("$prefix/bin/copy_bench_dispatch" 1000000) || fail "the installed copy_bench_dispatch failed: $output"
[[ $(head -n 1 <<<"$output") == "ByteCount: 1000000, Offset=0, Runs=2000" ]] ||
    fail "the installed copy_bench_dispatch printed: $output"
"$here/install_test.sh" cmake "$prefix" "$work/consumer-cmake"
"$here/install_test.sh" pkgconfig "$prefix" "$work/consumer-pkgconfig" -Wl,-rpath,"$prefix/lib"
