#!/usr/bin/env python3
"""tuned_routing_ratios in several processes, and the spread between them.

On a tight loop of copies of one size a call from 129 bytes to a few KiB
takes a handful of cycles, and where the processor's branch predictor and
fetch place the caller's and the callee's branches differs from one process
to the next (the program's base address, its blocks'). So one process's
ratio is one sample: the same binary has put the tuned binding at 0.67 of
its route in one process and 0.96 in the next, each with a narrow spread of
its own. This runs the program PROCESSES times and prints, per size, the
median over the processes of each process's median ratio, with the lowest
and the highest process.

With --against OTHER, OTHER (a second build of the program: the code before
a change, say) runs with the same arguments and environment, the two
alternating process by process, so that a slow spell of the host meets both;
each ratio column is then printed for both builds, with the first build's
median over OTHER's. A difference smaller than the processes' spread is no
difference.

    tools/results/routing_over_processes.py --processes 10 \\
        build/bench/tuned_routing_ratios 11 4K 1024
    tools/results/routing_over_processes.py --against old/bench/tuned_routing_ratios \\
        build/bench/tuned_routing_ratios 11 4K 1024

The plan comes from the environment, as for the program itself
(COPYLIB_MEDIUM_COPY=... in front of the command).

Exit status: 0 when the table was printed; 1 when a run fails or prints no
size table; 2 on a usage error.
"""

from __future__ import annotations

import argparse
import statistics
import subprocess
import sys

RATIOS = ("tuned/route", "tuned/untuned", "fast_copy/memcpy")
# The size table's columns: size, route, memcpy B/tick, fast_copy B/tick,
# then the three ratios, each "median [lowest-highest]".
FIRST_RATIO_COLUMN = 4


def size_table(output: str) -> dict[int, tuple[str, list[float]]]:
    """Size -> (route, the three median ratios) from one run's size table."""
    rows: dict[int, tuple[str, list[float]]] = {}
    for line in output.splitlines():
        fields = line.split("\t")
        if len(fields) != FIRST_RATIO_COLUMN + len(RATIOS) or not fields[0].isdigit():
            continue
        ratios = [float(field.split()[0]) for field in fields[FIRST_RATIO_COLUMN:]]
        rows[int(fields[0])] = (fields[1], ratios)
    return rows


def run(command: list[str]) -> dict[int, tuple[str, list[float]]]:
    result = subprocess.run(command, capture_output=True, text=True)
    rows = size_table(result.stdout) if result.returncode == 0 else {}
    if not rows:
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}, no size table\n{result.stderr.strip()}")
    return rows


def spread(values: list[float]) -> str:
    return f"{statistics.median(values):.3f} [{min(values):.2f}-{max(values):.2f}]"


def collect(runs: list[dict[int, tuple[str, list[float]]]]) -> dict[int, tuple[str, list[list[float]]]]:
    """Size -> (route, per ratio the processes' values), sizes every run has."""
    sizes = sorted(set.intersection(*(set(rows) for rows in runs)))
    return {size: (runs[0][size][0], [[rows[size][1][i] for rows in runs] for i in range(len(RATIOS))])
            for size in sizes}


def print_table(build: dict, other: dict | None, processes: int) -> None:
    if other is None:
        print(f"{processes} processes: median over them of each one's median ratio [lowest-highest process]")
        print("size\troute\t" + "\t".join(RATIOS))
        for size, (route, values) in build.items():
            print(f"{size}\t{route}\t" + "\t".join(spread(v) for v in values))
        return
    print(f"{processes} processes of each build, alternating: median over them of each one's median ratio "
          "[lowest-highest process]; build/other: the two medians' ratio")
    print("size\troute\t" + "\t".join(f"{name} build\t{name} other\tbuild/other" for name in RATIOS))
    for size in sorted(set(build) & set(other)):
        route, values = build[size]
        cells = []
        for mine, theirs in zip(values, other[size][1]):
            cells += [spread(mine), spread(theirs), f"{statistics.median(mine) / statistics.median(theirs):.3f}"]
        print(f"{size}\t{route}\t" + "\t".join(cells))


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--processes", type=int, default=10, help="runs of each build (default 10)")
    parser.add_argument("--against", metavar="OTHER", help="a second build of the program, run alternately")
    parser.add_argument("program", help="tuned_routing_ratios")
    parser.add_argument("program_arguments", nargs=argparse.REMAINDER, help="its arguments")
    options = parser.parse_args(arguments)
    if options.processes < 1:
        parser.error("--processes must be at least 1")
    builds: list[list] = [[], []]
    for _ in range(options.processes):
        builds[0].append(run([options.program, *options.program_arguments]))
        if options.against:
            builds[1].append(run([options.against, *options.program_arguments]))
    print_table(collect(builds[0]), collect(builds[1]) if options.against else None, options.processes)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
