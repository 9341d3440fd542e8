#!/usr/bin/env python3
"""The C library's memcpy, memmove and memset with and without a GLIBC_TUNABLES
line, timed apart from copylib_tune's own trials: the project's probe
(build/tools/copylib_libc_probe) run in pairs of processes, one with the
line and one without, in an order shuffled per pair, every case in each;
per case the median bytes per tick of each side, the median of the pairs'
ratios (tuned / default: above 1, the line is faster) with its
distribution-free 95% interval (order statistics; none below 6 pairs), and
the smallest and largest pair's ratio.

    taskset -c 1 tools/results/libc_before_after.py \\
        --tunables glibc.cpu.x86_rep_movsb_threshold=24576 --pairs 15

The cases are copylib_tune --libc's: half octaves from 512 B to --max-size,
on the same blocks with the destination 0, 64 and 2048 bytes past the
source's page offset up to 1 MiB, walked through blocks beyond. A tick of
the time-stamp counter is not a core cycle.
"""

from __future__ import annotations

import argparse
import math
import os
import random
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FUNCTIONS = ("memcpy", "memmove", "memset")
PLACEMENTS = (0, 64, 2048)
SAME_BLOCKS_TOP = 1 << 20


def sizes_up_to(top: int) -> list[int]:
    sizes, size = [], 512
    while size <= top:
        sizes.append(size)
        if size + size // 2 <= top:
            sizes.append(size + size // 2)
        size *= 2
    return sizes


def cases(top: int, functions: tuple[str, ...]) -> list[str]:
    listed = []
    for function in functions:
        for size in sizes_up_to(top):
            if size > SAME_BLOCKS_TOP:
                listed.append(f"{function}:{size}:walk")
            else:
                listed += [f"{function}:{size}:{placement}" for placement in PLACEMENTS]
    return listed


def run_probe(probe: Path, listed: list[str], tunables: str | None, outermost: int) -> list[float]:
    environment = {key: value for key, value in os.environ.items() if key not in ("GLIBC_TUNABLES", "LD_PRELOAD")}
    if tunables is not None:
        environment["GLIBC_TUNABLES"] = tunables
    output = subprocess.run([str(probe), f"--outermost-cache={outermost}", *listed], env=environment, check=True,
                            capture_output=True, text=True).stdout
    return [float(line.split()[3]) for line in output.splitlines()]


def median_interval(values: list[float]) -> tuple[float, float] | None:
    """The ranks' bounds of the median's 95% interval: the largest k with
    P(B <= k - 1) <= 2.5% for B binomial (n, 1/2); None below 6 values."""
    n, ordered = len(values), sorted(values)
    below, low = 0.0, 0
    while low < n // 2:
        below += math.comb(n, low) / 2 ** n
        if below > 0.025:
            break
        low += 1
    return (ordered[low - 1], ordered[n - low]) if low > 0 else None


def size_text(size: int) -> str:
    for shift, suffix in ((20, "M"), (10, "K")):
        if size % (1 << shift) == 0:
            return f"{size >> shift}{suffix}"
    return str(size)


def report(listed: list[str], default: list[list[float]], tuned: list[list[float]]) -> str:
    lines = []
    for index, case in enumerate(listed):
        function, size, placement = case.split(":")
        if index == 0 or listed[index - 1].split(":")[0] != function:
            lines += ["", f"{function}: bytes per tick, medians over the pairs", "",
                      "| size | placement | default | tuned | tuned / default (95%) | pairs' range |",
                      "|---|---|---|---|---|---|"]
        before = [float(size) / pair[index] for pair in default]
        after = [float(size) / pair[index] for pair in tuned]
        ratios = [b / a for a, b in zip(before, after)]
        interval = median_interval(ratios)
        bounds = f" ({interval[0]:.3f}–{interval[1]:.3f})" if interval else ""
        lines.append(f"| {size_text(int(size))} | {placement} | {statistics.median(before):.1f} | "
                     f"{statistics.median(after):.1f} | {statistics.median(ratios):.3f}{bounds} | "
                     f"{min(ratios):.3f}–{max(ratios):.3f} |")
    return "\n".join(lines).lstrip("\n") + "\n"


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tunables", required=True, help="the GLIBC_TUNABLES value to time against the default")
    parser.add_argument("--pairs", type=int, default=11, help="pairs of probe processes (default 11)")
    parser.add_argument("--max-size", type=int, default=64 << 20, help="the largest size, bytes (default 64 MiB)")
    parser.add_argument("--outermost-cache", type=int, default=32 << 20,
                        help="the cache the walks are sized by, bytes (default 32 MiB)")
    parser.add_argument("--probe", type=Path, default=ROOT / "build" / "tools" / "copylib_libc_probe",
                        help="the probe program (default build/tools/copylib_libc_probe)")
    arguments = parser.parse_args(argv)
    if arguments.pairs < 1:
        parser.error("--pairs takes a count of at least 1")
    listed = cases(arguments.max_size, FUNCTIONS)
    baseline = os.environ.get("GLIBC_TUNABLES")
    default, tuned = [], []
    order = random.Random()
    try:
        for _ in range(arguments.pairs):
            sides = [(default, baseline), (tuned, arguments.tunables)]
            order.shuffle(sides)
            for into, tunables in sides:
                into.append(run_probe(arguments.probe, listed, tunables, arguments.outermost_cache))
    except (OSError, subprocess.CalledProcessError, ValueError, IndexError) as error:
        print(f"libc_before_after.py: the probe failed: {error}", file=sys.stderr)
        return 1
    print(report(listed, default, tuned), end="")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
