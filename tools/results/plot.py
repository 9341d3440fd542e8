#!/usr/bin/env python3
"""Charts of a run, one SVG per family it holds:

    tools/results/plot.py RESULTS.json [-o DIR] [--caption TEXT]

RESULTS.json is either copy_suite's output (--benchmark_out_format=json; any
mix of the offset, workload and thread families) or `copylib_tune --json`
(its per-size tables). The charts go to DIR (default out/plots), and their
paths to standard output, one a line. Exit status 0; 1 when the file holds
no family to draw, or a chart cannot be written; 2 when it cannot be read
(not a regular file or a pipe, larger than 256 MiB, not JSON of either
shape).

Needs no plotting package: the SVG is written directly (tools/results/svg_chart.py).
What each chart shows: tools/results/plot_suite.py and tools/results/plot_tune.py."""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

import plot_suite
import plot_tune
import svg_chart
from result_files import ResultFileError, check_suite_document, read_json, run_main, write_file_whole

ROOT = Path(__file__).resolve().parents[2]


def charts_of(document: dict) -> list:
    if "benchmarks" in document:
        return plot_suite.suite_charts(document)
    if "tables" in document:
        return plot_tune.tune_charts(document)
    return []


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description="One SVG chart per family of a copy_suite or copylib_tune --json run.")
    parser.add_argument("results", type=Path, help="copy_suite --benchmark_out_format=json output, or copylib_tune --json")
    parser.add_argument("-o", "--out", type=Path, default=ROOT / "out" / "plots", help="folder of the charts; default out/plots")
    parser.add_argument("--caption", default="", help="a line added under every chart's title, e.g. the processor and "
                        "the date of the run (copylib_tune --json names neither)")
    options = parser.parse_args(arguments)
    try:
        document = read_json(options.results)
        if isinstance(document, dict) and "benchmarks" in document:
            check_suite_document(document, options.results)
    except ResultFileError as error:
        print(f"plot.py: cannot read {error}", file=sys.stderr)
        return 2
    try:
        charts = charts_of(document) if isinstance(document, dict) else []
    except (KeyError, TypeError, ValueError, AttributeError, IndexError) as error:
        print(f"plot.py: cannot read {options.results}: results of an unexpected shape "
              f"({type(error).__name__}: {error})", file=sys.stderr)
        return 2
    if not charts:
        print(f"plot.py: {options.results} holds no family to draw (copy_suite JSON results, or copylib_tune --json "
              "with its tables)", file=sys.stderr)
        return 1
    for name, chart in charts:
        if options.caption:
            chart.subtitle = f"{chart.subtitle}\n{options.caption}" if chart.subtitle else options.caption
        path = options.out / name
        try:
            options.out.mkdir(parents=True, exist_ok=True)
            # Whole or not at all: a chart half written is worse than none.
            write_file_whole(path, svg_chart.draw(chart))
        except OSError as error:
            print(f"plot.py: cannot write {path}: {error.strerror}", file=sys.stderr)
            return 1
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(run_main("plot.py", main, sys.argv[1:]))
