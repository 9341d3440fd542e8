#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS,
# one after the other; prints executions, coverage and corpus size per target.
# Exit status 1 when any target found a fault, with the input that shows it
# and the command that replays it.
#
# Usage: tools/fuzz.sh [--help | SECONDS [TARGET...]]   (default: 60 seconds, every target)
#
# Each target starts from its seeds (fuzz/corpus/TARGET) and the inputs that
# once found a fault (fuzz/regressions/TARGET), and keeps what it learns in
# build-fuzz/corpus/TARGET, so a later run goes on from there. Findings land
# in build-fuzz/findings/TARGET/.
set -euo pipefail
# --help: the comment above, and nothing done.
[[ ${1-} != --help ]] || { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0; }
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: tools/fuzz.sh [SECONDS [TARGET...]]" >&2; exit 2; }

if [[ $# -gt 0 ]]; then
    targets=("$@")
else
    targets=()
    for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi

tools/install_dependencies.sh fuzz
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCOPY_BENCH_FUZZ=ON -DCOPY_BENCH_TESTS=OFF -DCOPY_BENCH_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_all >/dev/null

# The last "DONE" (or latest progress) line's figures: executions, coverage, corpus.
summary_of() {
    sed -n -E 's/^#([0-9]+).*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+)\/([0-9]+[a-zA-Z]*).*/\1 \2 \3 \4 \5/p' "$1" | tail -n 1
}

printf '%-20s %12s %8s %8s %14s  %s\n' target executions coverage features corpus result
found=0
for target in "${targets[@]}"; do
    program=$build/fuzz/fuzz_$target
    [[ -x $program ]] || { echo "no fuzz target named $target" >&2; exit 2; }
    corpus=$build/corpus/$target
    findings=$build/findings/$target
    log=$build/findings/$target.log
    mkdir -p "$corpus" "$findings"
    inputs=("$corpus" "fuzz/corpus/$target")
    [[ -d fuzz/regressions/$target ]] && inputs+=("fuzz/regressions/$target")

    status=0
    "$program" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$findings/" "${inputs[@]}" >"$log" 2>&1 ||
        status=$?
    read -r executions coverage features units bytes <<<"$(summary_of "$log")" || true
    if [[ $status -eq 0 ]]; then
        result=ok
    else
        result="FAULT (exit status $status)"
        found=1
    fi
    printf '%-20s %12s %8s %8s %14s  %s\n' "$target" "${executions:-?}" "${coverage:-?}" "${features:-?}" \
        "${units:-?} (${bytes:-?})" "$result"
    if [[ $status -ne 0 ]]; then
        grep -E '^fuzz finding:|ERROR: |SUMMARY: ' "$log" | head -n 5 | sed 's/^/    /'
        reproducer=$(sed -n -E 's/.*Test unit written to (.*)$/\1/p' "$log" | tail -n 1)
        echo "    log: $log"
        if [[ -n $reproducer ]]; then
            echo "    reproducer: $reproducer"
            echo "    replay: $program $reproducer"
            echo "    keep it: cp $reproducer fuzz/regressions/$target/NAME-THAT-SAYS-WHAT-IT-FOUND"
        fi
    fi
done
exit "$found"
