#!/usr/bin/env python3
"""Runs the four copy programs over a range of sizes and offsets, writes the
results to a CSV file and draws bytes per tick against size, one chart per
offset, with the data-cache sizes that copylib_info reports marked on it.

    tools/results/sweep.py                                  # 1 B to 256 MiB, offsets 0 and 7
    tools/results/sweep.py --sizes 4k..64M --offsets 0,1,32 --out out/sweep-avx
    tools/results/sweep.py --sizes 64,4096,1M --repeat 3 --format png

Sizes are a list (64,4k,1M: k, M and G are powers of 1024) or a range A..B,
which takes every power of two from A to B and one odd size between each two
(3, 7, 13, 25, ...). Each program run times thousands of copies; with
--repeat N every point is run N times and the chart shows the median.
A tick of the time-stamp counter is not a core cycle: compare figures from
one machine only. Progress goes to standard error.
"""

from __future__ import annotations

import argparse
import csv
import io
import re
import shutil
import statistics
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

from result_files import run_main, write_file_whole

ROOT = Path(__file__).resolve().parents[2]

# Program, where the build puts it, and the name its line carries on the chart.
PROGRAMS = [
    ("copy_bench_dispatch", "programs", "fast_copy (copy_bench_dispatch)"),
    ("copy_bench_movsb", "programs", "REP MOVSB (copy_bench_movsb)"),
    ("copy_bench_stream", "programs", "AVX streaming (copy_bench_stream)"),
    ("copy_bench_memcpy", "bench", "system memcpy (copy_bench_memcpy)"),
]
INFO_TOOL = ("copylib_info", "tools")
# copy_bench_stream moves 32-byte aligned blocks and refuses other offsets.
STREAM_OFFSETS = {0, 32, 64}

CSV_FIELDS = ["program", "bytecount", "offset", "repeat", "runs", "best_bytes_per_tick", "mean_bytes_per_tick"]
FIRST_LINE = re.compile(r"^ByteCount: (\d+), Offset=(\d+), Runs=(\d+)$")
RATE_LINE = re.compile(r"^Bytes/Cycle: (\S+) Min (\S+) Mean$")
UNITS = {"": 1, "k": 1 << 10, "m": 1 << 20, "g": 1 << 30}
LARGEST_COUNT = 2147483647


# ---------------------------------------------------------------------------
# Options


def parse_size(text: str) -> int:
    # The byte-count spelling of the whole project: digits, then at most one
    # K, M or G in either case; no sign, no space, no other suffix.
    match = re.fullmatch(r"([0-9]+)([kKmMgG]?)", text)
    if not match:
        raise argparse.ArgumentTypeError(f"not a size (digits and at most one K, M or G): {text!r}")
    size = int(match.group(1)) * UNITS[match.group(2).lower()]
    if not 1 <= size <= LARGEST_COUNT:
        raise argparse.ArgumentTypeError(f"size out of range 1..{LARGEST_COUNT}: {text!r}")
    return size


def size_range(low: int, high: int) -> list[int]:
    """Every power of two in [low, high], the ends, and one odd size near
    the middle of each two neighbours."""
    sizes = {low, high}
    power = 1
    while power <= high:
        if power >= low:
            sizes.add(power)
        middle = (3 * power // 2) | 1
        if low <= middle <= high and middle > power:
            sizes.add(middle)
        power *= 2
    return sorted(sizes)


def parse_sizes(text: str) -> list[int]:
    if ".." in text:
        low, high = (parse_size(part) for part in text.split("..", 1))
        if low > high:
            raise argparse.ArgumentTypeError(f"empty range: {text!r}")
        return size_range(low, high)
    return sorted({parse_size(part) for part in text.split(",")})


def parse_offsets(text: str) -> list[int]:
    try:
        offsets = sorted({int(part) for part in text.split(",")})
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a list of offsets: {text!r}") from None
    if any(not 0 <= offset <= 64 for offset in offsets):
        raise argparse.ArgumentTypeError(f"offsets are 0 to 64: {text!r}")
    return offsets


def parse_arguments(argv: list[str]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", type=parse_sizes, default=parse_sizes("1..256M"),
                        help="list (64,4k,1M) or range (A..B); default 1..256M")
    parser.add_argument("--offsets", type=parse_offsets, default=[0, 7],
                        help="comma-separated offsets 0..64; default 0,7")
    parser.add_argument("--out", type=Path, default=ROOT / "out" / "sweep",
                        help="folder for sweep.csv and the charts; default out/sweep")
    parser.add_argument("--build-dir", type=Path, default=ROOT / "build", help="default build/")
    parser.add_argument("--no-build", action="store_true", help="use the programs already built")
    parser.add_argument("--jobs", type=int, default=2, help="parallel build jobs; default 2")
    parser.add_argument("--repeat", type=int, default=1, help="runs of every point; default 1")
    parser.add_argument("--statistic", choices=["best", "mean"], default="best",
                        help="what the chart plots: the fastest copy's rate or the filtered mean; default best")
    parser.add_argument("--format", choices=["svg", "png"], default="svg", help="chart format; default svg")
    parser.add_argument("--no-chart", action="store_true", help="write the CSV only")
    parser.add_argument("--caption", default="", help="a line under the chart's title, e.g. the processor and the date")
    arguments = parser.parse_args(argv)
    if arguments.repeat < 1:
        parser.error("--repeat must be at least 1")
    return arguments


# ---------------------------------------------------------------------------
# Building and running the programs


def build_programs(build_dir: Path, jobs: int) -> None:
    targets = [name for name, _, _ in PROGRAMS] + [INFO_TOOL[0]]
    print(f"building {' '.join(targets)} in {build_dir}", file=sys.stderr)
    quiet = {"stdout": subprocess.DEVNULL}
    subprocess.run([str(ROOT / "tools" / "install_dependencies.sh")], check=True)
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir)], check=True, **quiet)
    subprocess.run(["cmake", "--build", str(build_dir), "--parallel", str(jobs), "--target", *targets],
                   check=True, **quiet)


def program_path(build_dir: Path, name: str, folder: str) -> Path:
    return build_dir / folder / name


@dataclass
class Measurement:
    program: str
    bytecount: int
    offset: int
    repeat: int
    runs: int
    best: float
    mean: float

    def csv_row(self) -> dict[str, object]:
        return {"program": self.program, "bytecount": self.bytecount, "offset": self.offset,
                "repeat": self.repeat, "runs": self.runs,
                "best_bytes_per_tick": self.best, "mean_bytes_per_tick": self.mean}


def parse_program_output(text: str) -> tuple[int, float, float]:
    """Runs, best and mean rate from a program's output. Warning lines from a
    refused priority raise may stand between the two lines."""
    runs = best = mean = None
    for line in text.splitlines():
        if match := FIRST_LINE.match(line):
            runs = int(match.group(3))
        elif match := RATE_LINE.match(line):
            best, mean = float(match.group(1)), float(match.group(2))
    if runs is None or best is None:
        raise ValueError(f"unexpected output: {text!r}")
    return runs, best, mean


def planned_runs(sizes: list[int], offsets: list[int], repeat: int) -> list[tuple[str, str, int, int, int]]:
    """(program, folder, size, offset, repeat) in the order they run: all
    programs at one point one after the other, so that a slow spell of the
    machine hits them alike."""
    plan = []
    for size in sizes:
        for offset in offsets:
            for repeat_index in range(1, repeat + 1):
                for name, folder, _ in PROGRAMS:
                    if name == "copy_bench_stream" and offset not in STREAM_OFFSETS:
                        continue
                    plan.append((name, folder, size, offset, repeat_index))
    return plan


def run_sweep(build_dir: Path, sizes: list[int], offsets: list[int], repeat: int) -> list[Measurement]:
    plan = planned_runs(sizes, offsets, repeat)
    measurements = []
    for index, (name, folder, size, offset, repeat_index) in enumerate(plan, start=1):
        print(f"[{index}/{len(plan)}] {name} {size} offset {offset}", file=sys.stderr, flush=True)
        result = subprocess.run([str(program_path(build_dir, name, folder)), str(size), str(offset)],
                                capture_output=True, text=True)
        try:
            if result.returncode != 0:
                raise ValueError(result.stdout.strip() or f"exit status {result.returncode}")
            runs, best, mean = parse_program_output(result.stdout)
        except ValueError as refusal:
            print(f"  {name} refused: {refusal}", file=sys.stderr)
            continue
        measurements.append(Measurement(name, size, offset, repeat_index, runs, best, mean))
    return measurements


def write_csv(path: Path, measurements: list[Measurement]) -> None:
    text = io.StringIO(newline="")
    writer = csv.DictWriter(text, fieldnames=CSV_FIELDS)
    writer.writeheader()
    for measurement in measurements:
        writer.writerow(measurement.csv_row())
    write_file_whole(path, text.getvalue())


def read_cache_sizes(build_dir: Path) -> dict[int, int]:
    """Level to bytes, for the levels copylib_info reports as known."""
    output = subprocess.run([str(program_path(build_dir, *INFO_TOOL))], capture_output=True, text=True,
                            check=True).stdout
    sizes = {}
    for line in output.splitlines():
        if match := re.fullmatch(r"data_cache_size_(\d): (\d+)", line.strip()):
            if int(match.group(2)) > 0:
                sizes[int(match.group(1))] = int(match.group(2))
    return sizes


# ---------------------------------------------------------------------------
# The chart


def size_label(size: int) -> str:
    for unit, name in ((1 << 30, "GiB"), (1 << 20, "MiB"), (1 << 10, "KiB")):
        if size >= unit and size % unit == 0:
            return f"{size // unit} {name}"
    return f"{size} B"


def chart_points(measurements: list[Measurement], offset: int, statistic: str) -> dict[str, list[tuple[int, float]]]:
    """Per program, (size, median over the repeats) in size order."""
    values: dict[str, dict[int, list[float]]] = {}
    for m in measurements:
        if m.offset == offset:
            values.setdefault(m.program, {}).setdefault(m.bytecount, []).append(
                m.best if statistic == "best" else m.mean)
    return {program: [(size, statistics.median(rates)) for size, rates in sorted(by_size.items())]
            for program, by_size in values.items()}


def x_tics(low: int, high: int) -> str:
    """Every second power of two across the range, named in B, KiB, MiB."""
    tics = []
    power = 1
    while power <= high * 2:
        if power * 2 >= low:
            tics.append(f'"{size_label(power)}" {power}')
        power *= 4
    return ", ".join(tics)


def gnuplot_plain_text(text: str) -> str:
    """`text` as it may stand inside a double-quoted gnuplot string: no quote,
    no backslash (an escape, or a quote escaped away), no backquote (gnuplot
    runs what stands between two) and no control character, so that it can
    only ever be printed."""
    replaced = {'"': "'", "\\": "/", "`": "'"}
    return "".join(replaced.get(c, c) for c in text if c.isprintable())


def gnuplot_script(points: dict[str, list[tuple[int, float]]], cache_sizes: dict[int, int], offset: int,
                   statistic: str, chart_format: str, caption: str = "") -> str:
    """The script that draws one chart to standard output. Nothing from the
    command line enters it but numbers and the caption, which is reduced to
    plain text first: the chart's path stays out of gnuplot's hands, so no
    path can become a command there."""
    sizes = [size for line in points.values() for size, _ in line]
    low = min(sizes)
    high = max(sizes + list(cache_sizes.values()))
    terminal = ('svg size 960,600 dynamic noenhanced font "sans,11" background rgb "white"'
                if chart_format == "svg" else 'pngcairo size 960,600 noenhanced font "sans,10"')
    which = "fastest copy" if statistic == "best" else "filtered mean"
    lines = [
        f"set terminal {terminal}",
        "set output",
        f'set title "Bytes per time-stamp tick ({which}), offset {offset}\\n'
        f'a tick is not a core cycle: compare figures from one machine only'
        + (f"\\n{gnuplot_plain_text(caption)}" if caption else "") + '"',
        "set logscale x 2",
        f"set xrange [{low / 1.5}:{high * 1.5}]",
        f"set xtics ({x_tics(low, high)})",
        "set xlabel 'bytes per copy'",
        "set ylabel 'bytes per tick'",
        "set yrange [0:*]",
        "set grid ytics",
        "set key top left",
    ]
    for level, size in sorted(cache_sizes.items()):
        lines.append(f'set arrow from {size}, graph 0 to {size}, graph 1 nohead dashtype 2 lc rgb "gray50"')
        lines.append(f'set label "L{level} {size_label(size)}" at {size}, graph 0.98 right rotate by 90 '
                     f'offset -0.6,0 textcolor rgb "gray30"')
    for index, (program, line) in enumerate(points.items()):
        lines.append(f"$line{index} << EOD")
        lines.extend(f"{size} {rate}" for size, rate in line)
        lines.append("EOD")
    # A program keeps its line type (colour and point) whichever lines a chart has.
    styles = {name: (number, title) for number, (name, _, title) in enumerate(PROGRAMS, start=1)}
    plots = [f"$line{index} using 1:2 with linespoints linetype {styles[program][0]} pointsize 0.6 linewidth 2 "
             f"title '{styles[program][1]}'" for index, program in enumerate(points)]
    lines.append("plot " + ", \\\n     ".join(plots))
    return "\n".join(lines) + "\n"


def ensure_gnuplot() -> bool:
    if shutil.which("gnuplot"):
        return True
    print("gnuplot is missing: installing it (tools/install_dependencies.sh plot)", file=sys.stderr)
    subprocess.run([str(ROOT / "tools" / "install_dependencies.sh"), "plot"], check=False)
    return shutil.which("gnuplot") is not None


def draw_charts(measurements: list[Measurement], cache_sizes: dict[int, int], arguments: argparse.Namespace) -> list[Path]:
    charts = []
    for offset in arguments.offsets:
        points = chart_points(measurements, offset, arguments.statistic)
        if not points:
            continue
        chart = arguments.out / f"sweep-offset-{offset}.{arguments.format}"
        script = arguments.out / f"sweep-offset-{offset}.gp"
        text = gnuplot_script(points, cache_sizes, offset, arguments.statistic, arguments.format,
                              arguments.caption)
        # Kept for drawing again by hand: gnuplot sweep-offset-0.gp > sweep-offset-0.svg
        write_file_whole(script, text)
        drawn = subprocess.run(["gnuplot"], input=text.encode(), capture_output=True)
        if drawn.returncode != 0 or not drawn.stdout:
            raise ChartError(f"gnuplot could not draw {chart}: "
                             f"{drawn.stderr.decode(errors='replace').strip() or f'exit status {drawn.returncode}'}")
        write_file_whole(chart, drawn.stdout)
        charts.append(chart)
    return charts


class ChartError(Exception):
    """gnuplot drew nothing."""


# ---------------------------------------------------------------------------


def main(argv: list[str]) -> int:
    arguments = parse_arguments(argv)
    if not arguments.no_build:
        build_programs(arguments.build_dir, arguments.jobs)
    try:
        arguments.out.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        print(f"sweep.py: cannot make the folder {arguments.out}: {error.strerror}", file=sys.stderr)
        return 1
    measurements = run_sweep(arguments.build_dir, arguments.sizes, arguments.offsets, arguments.repeat)
    csv_path = arguments.out / "sweep.csv"
    try:
        write_csv(csv_path, measurements)
    except OSError as error:
        print(f"sweep.py: cannot write {csv_path}: {error.strerror}", file=sys.stderr)
        return 1
    print(f"wrote {csv_path}", file=sys.stderr)
    if arguments.no_chart:
        return 0
    if not ensure_gnuplot():
        print("no chart: gnuplot could not be installed", file=sys.stderr)
        return 1
    try:
        for chart in draw_charts(measurements, read_cache_sizes(arguments.build_dir), arguments):
            print(f"wrote {chart}", file=sys.stderr)
    except ChartError as error:
        print(f"sweep.py: {error}", file=sys.stderr)
        return 1
    except OSError as error:
        print(f"sweep.py: cannot write a chart in {arguments.out}: {error.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(run_main("sweep.py", main, sys.argv[1:]))
