#!/usr/bin/env bash
# Runs the programs and the fast_copy tests on an emulated processor model
# (qemu-user) and checks that the dispatcher binds the expected variant there.
# Usage: check_processor_model.sh MODEL LEVEL VARIANT HAS_AVX WIDTH
#   MODEL    a qemu -cpu model, e.g. Nehalem
#   LEVEL    the instruction-set level the library must find there
#   VARIANT  the variant fast_copy must bind, e.g. copy_sse2_unaligned
#   HAS_AVX  1 when the model offers AVX (copy_bench_stream runs), else 0
#   WIDTH    the routines fast_move and fast_set must bind: sse2 for
#            move_sse2 and set_sse2, avx, avx512bw
# Running the binaries there also proves that nothing in the driver, the
# detection or the dispatcher executes an instruction the model lacks (the
# emulator stops such a program with SIGILL); XGETBV without OSXSAVE would
# fault the same way.
# The binaries are taken from the environment: COPYLIB_INFO, FAST_COPY_TEST,
# COPY_BENCH_DISPATCH, COPY_BENCH_MOVSB, COPY_BENCH_STREAM, MOVE_TEST,
# SET_TEST.
set -euo pipefail

model=$1 level=$2 variant=$3 has_avx=$4 width=$5
failures=0

command -v qemu-x86_64 >/dev/null || { echo "qemu-x86_64 not found: run tools/install_dependencies.sh emulated"; exit 1; }

fail() {
    echo "FAIL [$model]: $*"
    failures=$((failures + 1))
}

# qemu warns on stderr about model features its translator lacks; those lines
# are qemu's, not the program's.
emulate() {
    qemu-x86_64 -cpu "$model" "$@" 2> >(grep -v '^qemu-x86_64: warning:' >&2)
}

# The tool's verdict for this model.
info=$(emulate "$COPYLIB_INFO")
echo "$info" | sed "s/^/[$model] /"
grep -qx "instruction_set_level: $level" <<<"$info" || fail "copylib_info does not report level $level"
grep -qx "variant: $variant" <<<"$info" || fail "copylib_info does not report variant: $variant"

grep -qx "move_routine: move_$width" <<<"$info" || fail "copylib_info does not report move_routine: move_$width"
grep -qx "set_routine: set_$width" <<<"$info" || fail "copylib_info does not report set_routine: set_$width"

# The move and fill routines this model runs, and the entry points bound here.
emulate "$MOVE_TEST" --gtest_brief=1 || fail "fast_move tests failed"
emulate "$SET_TEST" --gtest_brief=1 || fail "fast_set tests failed"

# COPYLIB_NONTEMPORAL_THRESHOLD is read the same way on this processor: a
# valid value becomes the threshold, an invalid one is reported and ignored.
info=$(COPYLIB_NONTEMPORAL_THRESHOLD=16M emulate "$COPYLIB_INFO")
grep -qx "nontemporal_threshold: 16777216" <<<"$info" || fail "copylib_info ignores COPYLIB_NONTEMPORAL_THRESHOLD=16M"
grep -qx "nontemporal_threshold_source: environment" <<<"$info" || fail "copylib_info: source is not environment"
info=$(COPYLIB_NONTEMPORAL_THRESHOLD=16Q emulate "$COPYLIB_INFO")
grep -qx "nontemporal_threshold_rejected: COPYLIB_NONTEMPORAL_THRESHOLD has a suffix other than K, M or G" \
    <<<"$info" || fail "copylib_info does not report COPYLIB_NONTEMPORAL_THRESHOLD=16Q as rejected"

# Copies through fast_copy on this processor, and the binding they leave.
EXPECTED_VARIANT=$variant emulate "$FAST_COPY_TEST" --gtest_brief=1 --gtest_filter='FastCopyOnThisProcessor.*' \
    || fail "fast_copy tests failed"

# A tuning plan binds copy_tuned over the same variant; the medium path only
# where the variant has one (AVX and up), and the copies stay exact.
info=$(COPYLIB_STRING_MOVE=4K- emulate "$COPYLIB_INFO")
grep -qx "plan_binding: copy_tuned over $variant" <<<"$info" || fail "copylib_info: COPYLIB_STRING_MOVE=4K- not bound"
info=$(COPYLIB_MEDIUM_COPY=129-2K emulate "$COPYLIB_INFO")
if [[ $variant == copy_avx* ]]; then
    grep -qx "plan_binding: copy_tuned over $variant" <<<"$info" || fail "copylib_info: the medium path not bound"
else
    grep -qx "plan_binding: $variant" <<<"$info" || fail "copylib_info: a medium path bound over $variant"
    grep -q "^plan_medium_copy_rejected: COPYLIB_MEDIUM_COPY needs AVX" <<<"$info" \
        || fail "copylib_info does not say why the medium path was refused"
fi
COPYLIB_STRING_MOVE=0-100,4K- COPYLIB_MEDIUM_COPY=64-4K EXPECTED_VARIANT=$variant \
    emulate "$FAST_COPY_TEST" --gtest_brief=1 --gtest_filter='FastCopyOnThisProcessor.*' \
    || fail "fast_copy tests failed under a tuning plan"

expect_run() {
    local program=$1 expected_status=$2 expected_first=$3
    shift 3
    local output status=0
    output=$(emulate "$program" "$@") || status=$?
    [[ $status -eq $expected_status ]] || fail "$(basename "$program") $* exited $status"
    [[ $(head -n1 <<<"$output") == "$expected_first" ]] || fail "$(basename "$program") $*: first line: $(head -n1 <<<"$output")"
    if [[ $expected_status -eq 0 ]]; then
        grep -Eqx 'Bytes/Cycle: -?[0-9]+\.[0-9]{3} Min (-?[0-9]+\.[0-9]{3}|nan) Mean' <<<"$(tail -n1 <<<"$output")" \
            || fail "$(basename "$program") $*: last line: $(tail -n1 <<<"$output")"
    fi
}

expect_run "$COPY_BENCH_DISPATCH" 0 "ByteCount: 100000, Offset=3, Runs=20000" 100000 3
expect_run "$COPY_BENCH_DISPATCH" 0 "ByteCount: 20000000, Offset=0, Runs=100" 20000000 0
# Every large block through the variant's non-temporal path.
COPYLIB_NONTEMPORAL_THRESHOLD=1 expect_run "$COPY_BENCH_DISPATCH" 0 "ByteCount: 100000, Offset=3, Runs=20000" 100000 3
expect_run "$COPY_BENCH_MOVSB" 0 "ByteCount: 100000, Offset=7, Runs=20000" 100000 7
if [[ $has_avx -eq 1 ]]; then
    expect_run "$COPY_BENCH_STREAM" 0 "ByteCount: 100000, Offset=32, Runs=20000" 100000 32
else
    expect_run "$COPY_BENCH_STREAM" 1 \
        "copy_bench_stream needs AVX, which this processor or operating system does not offer" 100000 32
fi

[[ $failures -eq 0 ]] && echo "[$model] binds $variant; all checks passed"
exit $((failures > 0))
