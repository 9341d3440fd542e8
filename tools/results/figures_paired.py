"""The paired family's ratios for the tables of tools/results/figures.py.

A benchmark paired/size:N/dst:D/src:S (the harness adds
/iterations:1/repeats:1: each runs once) runs the routines of the figures at
one size in many short trials, every routine once per trial in a shuffled
order, and reports as counters each ratio's median over the trials and the
bounds of its 95% interval: `fast_copy/memcpy` (memcpy's ticks over
fast_copy's in the same trial: above 1, fast_copy is faster),
`fast_copy/memcpy_low`, `fast_copy/memcpy_high`, and so on, with `trials`.
A slow spell of a shared machine meets every routine of a trial alike and
cancels in its ratios, which a ratio of medians taken apart cannot do.
"""

from __future__ import annotations

import math
from dataclasses import dataclass

from suite_results import run_name_values

FAMILY = "paired"
HARNESS_SUFFIXES = ("iterations", "repeats")
LOW, HIGH = "_low", "_high"


@dataclass(frozen=True)
class PairedRatio:
    median: float
    low: float | None   # None: too few trials for an interval
    high: float | None

    def judged(self, upper: bool) -> float:
        """The median, or with `upper` the interval's upper bound (the median
        when there is no interval)."""
        return self.high if upper and self.high is not None else self.median

    def text(self) -> str:
        """'1.412 (1.398-1.425)', the interval in brackets."""
        if self.low is None or self.high is None:
            return f"{self.median:.3f} (-)"
        return f"{self.median:.3f} ({self.low:.3f}-{self.high:.3f})"


@dataclass(frozen=True)
class PairedCase:
    size: int
    offsets: tuple[int, int]  # destination, source


@dataclass
class PairedResult:
    trials: int
    ratios: dict[str, PairedRatio]  # by counter name: 'fast_copy/memcpy', ...


def parse_paired_name(name: str) -> PairedCase | None:
    """'paired/size:4096/dst:0/src:33', and with the harness's suffixes for a
    benchmark that fixes its iterations and repetitions
    ('.../iterations:1/repeats:1'); None for a name of another family."""
    parts = name.split("/")
    while parts and parts[-1].split(":", 1)[0] in HARNESS_SUFFIXES:
        parts.pop()
    parsed = run_name_values("/".join(parts), ("size", "dst", "src"))
    if parsed is None or parsed[0] != FAMILY:
        return None
    values = parsed[1]
    return PairedCase(int(values["size"]), (int(values["dst"]), int(values["src"])))


def finite(value) -> float | None:
    return float(value) if isinstance(value, (int, float)) and math.isfinite(value) else None


def ratios_of(entry: dict) -> dict[str, PairedRatio]:
    ratios = {}
    for key, value in entry.items():
        if "/" not in key or key.endswith((LOW, HIGH)) or finite(value) is None:
            continue
        ratios[key] = PairedRatio(float(value), finite(entry.get(key + LOW)), finite(entry.get(key + HIGH)))
    return ratios


def paired_results(document: dict) -> dict[PairedCase, PairedResult]:
    """Per size and offset pair, the paired family's ratios; failed runs and
    other families are left out."""
    results = {}
    for entry in document.get("benchmarks", []):
        if entry.get("error_occurred") or entry.get("run_type") == "aggregate":
            continue
        case = parse_paired_name(entry.get("run_name", entry["name"]))
        if case is not None and case not in results:
            results[case] = PairedResult(int(entry.get("trials", 0)), ratios_of(entry))
    return results


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
