#!/usr/bin/env python3
"""Ratios of small_copy_experiment's JSON output: for every case
(distribution, pool, walk) and routine, its ticks per call over the baseline
routine's (memcpy unless --baseline), one ratio per repetition (repetition i
of the routine against repetition i of the baseline, same run), printed as
the median ratio with the lowest and highest: a markdown table per
distribution.

Usage: small_copy_ratios.py [--baseline ROUTINE] [--routines A,B,...] FILE.json
"""

from __future__ import annotations

import argparse
import statistics
import sys
from pathlib import Path

from result_files import ResultFileError, read_suite_document, run_main
from suite_results import run_name_values

KEYS = ("distribution", "pool", "walk")
POOL_ORDER = ("L1", "L2", "LLC", "cold")


def repetitions(document: dict) -> dict[tuple, dict[str, dict[int, float]]]:
    """ticks_per_call by case, routine and repetition index; failed runs left out."""
    cases: dict[tuple, dict[str, dict[int, float]]] = {}
    for entry in document.get("benchmarks", []):
        if entry.get("run_type") != "iteration" or entry.get("error_occurred") or "ticks_per_call" not in entry:
            continue
        parsed = run_name_values(entry.get("run_name") or entry.get("name", ""), KEYS)
        if parsed is None:
            continue
        routine, values = parsed
        case = tuple(values[key] for key in KEYS)
        cases.setdefault(case, {}).setdefault(routine, {})[entry.get("repetition_index", 0)] = \
            float(entry["ticks_per_call"])
    return cases


def ratio_cell(routine: dict[int, float], baseline: dict[int, float]) -> str:
    ratios = [routine[i] / baseline[i] for i in sorted(routine) if i in baseline]
    if not ratios:
        return "-"
    return f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})"


def case_order(case: tuple) -> tuple:
    distribution, pool, walk = case
    return distribution, POOL_ORDER.index(pool) if pool in POOL_ORDER else len(POOL_ORDER), walk


def tables(cases: dict, baseline: str, routines: list[str] | None) -> str:
    lines: list[str] = []
    shown = routines or sorted({r for by_routine in cases.values() for r in by_routine if r != baseline})
    current = None
    for case in sorted(cases, key=case_order):
        by_routine = cases[case]
        if baseline not in by_routine:
            continue
        if case[0] != current:
            current = case[0]
            lines += ["", f"distribution {current}: ticks per call over {baseline}'s, median (lowest-highest) "
                          f"of {len(by_routine[baseline])} repetitions", "",
                      "| pool | walk | " + " | ".join(shown) + " |", "|---|---|" + "---|" * len(shown)]
        cells = [ratio_cell(by_routine[r], by_routine[baseline]) if r in by_routine else "-" for r in shown]
        lines.append(f"| {case[1]} | {case[2]} | " + " | ".join(cells) + " |")
    return "\n".join(lines).lstrip("\n")


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--baseline", default="memcpy")
    parser.add_argument("--routines", help="comma-separated routines to show, in this order")
    parser.add_argument("file")
    arguments = parser.parse_args(argv)
    try:
        cases = repetitions(read_suite_document(Path(arguments.file)))
    except ResultFileError as error:
        print(error, file=sys.stderr)
        return 1
    if not cases:
        print(f"{arguments.file}: no small_copy_experiment results", file=sys.stderr)
        return 1
    print(tables(cases, arguments.baseline, arguments.routines.split(",") if arguments.routines else None))
    return 0


if __name__ == "__main__":
    sys.exit(run_main("small_copy_ratios.py", main, sys.argv[1:]))
