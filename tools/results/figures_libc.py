#!/usr/bin/env python3
"""fast_copy against the C library at its defaults and at its tuned best: two
copy_suite runs, the first as the environment had it, the second with the
GLIBC_TUNABLES line `copylib_tune --libc` recommends (the suite's memcpy,
memmove and memset are the C library's, so every family then meets the tuned
library), and per offset pair and size the ratio fast_copy / memcpy in each:

    build/bench/copy_suite --benchmark_filter='^(fast_copy|memcpy)/size:[0-9]+/dst:|^paired/' \\
        --benchmark_repetitions=5 --benchmark_out=out/default.json --benchmark_out_format=json
    GLIBC_TUNABLES=... build/bench/copy_suite (the same options) --benchmark_out=out/tuned.json ...
    tools/results/figures_libc.py out/default.json out/tuned.json

The ratios come from the runs' paired family where it has the size (the
median over shuffled trials, with its 95% interval), else from the two
routines' medians. Above 1: fast_copy is faster. A tick of the time-stamp
counter is not a core cycle.
"""

from __future__ import annotations

import argparse
import json
import sys
from pathlib import Path

import figures
import figures_paired
from suite_results import format_number, ratio, size_name


def ratios(document: dict) -> dict[tuple[int, tuple[int, int]], tuple[str, float | None]]:
    """Per (size, offsets): fast_copy / memcpy as text, and its median."""
    result = {}
    medians = figures.median_rates(document)
    for case, rate in medians.items():
        if case.routine != "fast_copy":
            continue
        memcpy = medians.get(figures.Case("memcpy", case.size, case.offsets))
        value = ratio(rate, memcpy)
        result[(case.size, case.offsets)] = (format_number(value, 3), value)
    for case, paired in figures_paired.paired_results(document).items():
        found = paired.ratios.get("fast_copy/memcpy")
        if found is not None:
            result[(case.size, case.offsets)] = (found.text(), found.median)
    return result


def report(default: dict, tuned: dict) -> str:
    lines = []
    keys = sorted(set(default) | set(tuned), key=lambda key: (key[1], key[0]))
    for offsets in sorted({key[1] for key in keys}):
        lines += ["", f"fast_copy / memcpy, dst:{offsets[0]}/src:{offsets[1]}", "",
                  "| size | against the default C library | against the tuned C library | tuned memcpy's gain |",
                  "|---|---|---|---|"]
        for size, _ in (key for key in keys if key[1] == offsets):
            before = default.get((size, offsets), ("-", None))
            after = tuned.get((size, offsets), ("-", None))
            gain = ratio(before[1], after[1])
            lines.append(f"| {size_name(size)} | {before[0]} | {after[0]} | {format_number(gain, 3)} |")
    return "\n".join(lines).lstrip("\n") + "\n"


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("default", type=Path, help="copy_suite JSON output with the C library's defaults")
    parser.add_argument("tuned", type=Path, help="the same run with the recommended GLIBC_TUNABLES")
    arguments = parser.parse_args(argv)
    try:
        default = ratios(json.loads(arguments.default.read_text()))
        tuned = ratios(json.loads(arguments.tuned.read_text()))
    except (OSError, ValueError) as error:
        print(error, file=sys.stderr)
        return 1
    if not default or not tuned:
        print("figures_libc.py: a run has no fast_copy and memcpy results", file=sys.stderr)
        return 1
    print(report(default, tuned), end="")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
