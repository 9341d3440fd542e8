#!/usr/bin/env python3
"""Charts of a run, one SVG per family it holds:

    tools/results/plot.py RESULTS.json [-o DIR] [--caption TEXT]

RESULTS.json is either copy_suite's output (--benchmark_out_format=json; any
mix of the offset, workload and thread families) or `copylib_tune --json`
(its per-size tables). The charts go to DIR (default out/plots), and their
paths to standard output, one a line. Exit status 0; 1 when the file holds
no family to draw; 2 when it cannot be read.

Needs no plotting package: the SVG is written directly (tools/results/svg_chart.py).
What each chart shows: tools/results/plot_suite.py and tools/results/plot_tune.py."""

from __future__ import annotations

import argparse
import json
import sys
from pathlib import Path

import plot_suite
import plot_tune
import svg_chart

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
        document = json.loads(options.results.read_text())
    except (OSError, ValueError) as error:
        print(f"plot.py: cannot read {options.results}: {error}", file=sys.stderr)
        return 2
    charts = charts_of(document) if isinstance(document, dict) else []
    if not charts:
        print(f"plot.py: {options.results} holds no family to draw (copy_suite JSON results, or copylib_tune --json "
              "with its tables)", file=sys.stderr)
        return 1
    options.out.mkdir(parents=True, exist_ok=True)
    for name, chart in charts:
        if options.caption:
            chart.subtitle = f"{chart.subtitle}\n{options.caption}" if chart.subtitle else options.caption
        path = options.out / name
        path.write_text(svg_chart.draw(chart))
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
