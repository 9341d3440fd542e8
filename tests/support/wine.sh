#!/usr/bin/env bash
# Runs Windows executables under Wine for the tests, in a throwaway prefix of
# their own, with Wine's own diagnostics off so that what the tests read is
# what the programs printed.
#   wine.sh create PREFIX        make a fresh prefix (the first start is slow)
#                                and keep its server running for the runs
#   wine.sh run PREFIX EXE ARG.. run EXE in it; its output and exit status
#   wine.sh remove PREFIX        stop its server and delete it
set -euo pipefail

wine_folder=/usr/lib/wine
[[ $# -ge 2 ]] || { echo "usage: wine.sh create|run|remove PREFIX [EXE ARG...]" >&2; exit 2; }
command=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=-all
# No .NET or HTML engine: the programs are console programs, and Wine would
# otherwise offer to install both when it makes the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

case $command in
create)
    # A server left running by an interrupted earlier run goes first.
    "$wine_folder/wineserver" --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wine_folder/wine64" wineboot --init >/dev/null 2>&1
    "$wine_folder/wineserver" --wait
    # A server that outlives each program saves every run its start-up.
    "$wine_folder/wineserver" --persistent </dev/null >/dev/null 2>&1
    ;;
run)
    # Through files, not straight to our own output: the helper processes
    # Wine starts for the prefix outlive the program and would hold on to
    # inherited pipes, so whoever reads them would never see their end.
    output=$(mktemp)
    errors=$(mktemp)
    trap 'rm -f "$output" "$errors"' EXIT
    # On a loaded machine Wine now and then exits with 1 before the program
    # starts, silently (its diagnostics are off). Every program run here says
    # why it fails, so a silent failure is Wine's: tried up to three times,
    # and each retry noted in the prefix's retries.log.
    for attempt in 1 2 3; do
        status=0
        "$wine_folder/wine64" "$@" >"$output" 2>"$errors" || status=$?
        if [[ $status -eq 0 || -s $output || -s $errors ]]; then
            break
        fi
        echo "$(date -u +%FT%TZ) attempt $attempt: exit $status, nothing printed: $*" >>"$WINEPREFIX/retries.log"
    done
    cat "$output"
    cat "$errors" >&2
    exit "$status"
    ;;
remove)
    "$wine_folder/wineserver" --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    echo "wine.sh: unknown command $command" >&2
    exit 2
    ;;
esac
