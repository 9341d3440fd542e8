#!/usr/bin/env python3
"""tuned_routing_ratios or route_entry_cost in several processes, and the
spread between them.

On a tight loop of copies of one size a call from 129 bytes to a few KiB
takes a handful of cycles, and one cycle more or less is 10 to 25% of it.
Which cycle a call loses moves with what no routine controls: the
processor the process runs on and what its neighbour on the host does,
where the program's code lies. So one process's ratio is one sample: runs
of one binary have put the tuned binding at 0.67 to 0.98 of its route at
192 bytes, each with a narrow spread of its own. This runs the
program PROCESSES times, process i pinned to processor i (modulo the
processors it may use), and prints, per size, the median over the
processes of each process's median ratio, with the lowest and the highest
process.

With --against OTHER, OTHER (a second build of the program: the code before
a change, say) runs with the same arguments and environment, after each
process of the first build and pinned to the same processor, so that both
builds meet the same processors and the same spells of the host; each ratio
is then printed for both builds, with the first build's median over
OTHER's. A difference smaller than the processes' spread is no difference
(two builds of the same code, route_entry_cost on the AMD EPYC, Zen 5:
every median the same to the third decimal).

    tools/results/routing_over_processes.py --processes 15 \\
        build/bench/tuned_routing_ratios 11 4K 1024
    tools/results/routing_over_processes.py --against old/bench/route_cost/route_entry_cost \\
        build/bench/route_cost/route_entry_cost

The plan comes from the environment, as for the program itself
(COPYLIB_MEDIUM_COPY=... in front of the command). The program's size
table is read by its header: a column whose cells read "median
[lowest-highest]" is a ratio; another numeric one (ticks per call, bytes
per tick) is printed as its median over the processes; a text one (the
route) as the first process printed it. Other tables (the mixes) are left
out.

Exit status: 0 when the table was printed; 1 when a run fails or prints no
size table; 2 on a usage error.
"""

from __future__ import annotations

import argparse
import os
import statistics
import subprocess
import sys
from dataclasses import dataclass

from result_files import run_main


@dataclass
class SizeTable:
    columns: list[str]  # the header's names after "size"
    rows: dict[int, list[str]]  # size -> its cells


def size_table(output: str) -> SizeTable | None:
    """The table headed by a line starting "size<TAB>": its rows, each a
    size and one cell per column, up to the first line that is not one."""
    lines = output.splitlines()
    for start, line in enumerate(lines):
        if line.startswith("size\t"):
            columns = line.split("\t")[1:]
            rows = {}
            for row in lines[start + 1:]:
                cells = row.split("\t")
                if not cells[0].isdigit() or len(cells) != len(columns) + 1:
                    break
                rows[int(cells[0])] = cells[1:]
            return SizeTable(columns, rows) if rows else None
    return None


def is_ratio(cell: str) -> bool:
    return "[" in cell


def is_number(cell: str) -> bool:
    try:
        float(cell)
    except ValueError:
        return False
    return True


def run(command: list[str], processor: int) -> SizeTable:
    result = subprocess.run(command, capture_output=True, text=True,
                            preexec_fn=lambda: os.sched_setaffinity(0, {processor}))
    table = size_table(result.stdout) if result.returncode == 0 else None
    if table is None:
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}, no size table\n{result.stderr.strip()}")
    return table


def spread(values: list[float]) -> str:
    return f"{statistics.median(values):.3f} [{min(values):.2f}-{max(values):.2f}]"


def column_values(runs: list[SizeTable], size: int, column: int) -> list[float]:
    return [float(table.rows[size][column].split()[0]) for table in runs]


def cell(runs: list[SizeTable], size: int, column: int) -> str:
    first = runs[0].rows[size][column]
    if is_ratio(first):
        return spread(column_values(runs, size, column))
    if is_number(first):
        return f"{statistics.median(column_values(runs, size, column)):.2f}"
    return first


def common_sizes(runs: list[SizeTable]) -> list[int]:
    return sorted(set.intersection(*(set(table.rows) for table in runs)))


def print_one_build(runs: list[SizeTable]) -> None:
    print(f"{len(runs)} processes: median over them of each one's median ratio [lowest-highest process]")
    print("size\t" + "\t".join(runs[0].columns))
    for size in common_sizes(runs):
        print(f"{size}\t" + "\t".join(cell(runs, size, c) for c in range(len(runs[0].columns))))


def print_two_builds(runs: list[SizeTable], others: list[SizeTable]) -> None:
    print(f"{len(runs)} processes of each build, alternating: median over them of each one's median ratio "
          "[lowest-highest process]; build/other: the two medians' ratio")
    columns = runs[0].columns
    sizes = common_sizes(runs + others)
    if not sizes:
        return
    ratios = [c for c in range(len(columns)) if is_ratio(runs[0].rows[sizes[0]][c])]
    plain = [c for c in range(len(columns)) if c not in ratios]
    print("size\t" + "\t".join(columns[c] for c in plain) + "\t"
          + "\t".join(f"{columns[c]} build\t{columns[c]} other\tbuild/other" for c in ratios))
    for size in sizes:
        cells = [cell(runs, size, c) for c in plain]
        for c in ratios:
            mine, theirs = column_values(runs, size, c), column_values(others, size, c)
            cells += [spread(mine), spread(theirs), f"{statistics.median(mine) / statistics.median(theirs):.3f}"]
        print(f"{size}\t" + "\t".join(cells))


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--processes", type=int, default=10, help="runs of each build (default 10)")
    parser.add_argument("--against", metavar="OTHER", help="a second build of the program, run alternately")
    parser.add_argument("program", help="tuned_routing_ratios or route_entry_cost")
    parser.add_argument("program_arguments", nargs=argparse.REMAINDER, help="its arguments")
    options = parser.parse_args(arguments)
    if options.processes < 1:
        parser.error("--processes must be at least 1")
    processors = sorted(os.sched_getaffinity(0))
    runs, others = [], []
    for i in range(options.processes):
        processor = processors[i % len(processors)]
        runs.append(run([options.program, *options.program_arguments], processor))
        if options.against:
            others.append(run([options.against, *options.program_arguments], processor))
    if options.against:
        print_two_builds(runs, others)
    else:
        print_one_build(runs)
    return 0


if __name__ == "__main__":
    sys.exit(run_main("routing_over_processes.py", main, sys.argv[1:]))
