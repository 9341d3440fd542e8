"""Tables of copy_suite's workload families, for tools/results/figures.py:

- ROUTINE/distribution:NAME/pool:LEVEL: per distribution and pool, the median
  ticks per call of each routine (fewer is faster) and fast_copy's speed
  relative to memcpy (memcpy's ticks per call over fast_copy's; above 1:
  fast_copy is faster); with the pairs in the run
  (fast_copy_vs_memcpy/distribution:NAME/pool:LEVEL), the paired ratio (the
  median over alternating trials of memcpy's ticks over fast_copy's) and its
  95% interval beside it;
- ROUTINE/size:N/pool:LEVEL: per size and pool, the median bytes per tick of
  each routine and fast_copy's over memcpy's.

Medians come from the repetitions' median aggregates, or else from the
iteration entries. A tick of the time-stamp counter is not a core cycle.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Callable

import suite_results

ROUTINE_ORDER = ("fast_copy", "fast_copy_tuned", "memcpy", "copy_movsb", "load_store_loop_64", "copy_sse2", "copy_ssse3",
                 "copy_sse2_unaligned", "copy_avx", "copy_avx512f", "copy_avx512bw")
TITLES = {"fast_copy_tuned": "tuned", "copy_movsb": "movsb", "load_store_loop_64": "loop64"}
POOL_ORDER = ("L1", "L2", "LLC", "cold")
KIB, MIB = 1 << 10, 1 << 20
PAIR = "fast_copy_vs_memcpy"
PAIR_COUNTERS = ("ratio", "ratio_low", "ratio_high")


@dataclass(frozen=True)
class Workload:
    routine: str
    kind: str         # "distribution" or "size"
    subject: str      # the distribution's name, or the size in bytes
    pool: str


def parse_workload_name(name: str) -> Workload | None:
    """'memcpy/distribution:service-2/pool:L1' or 'memcpy/size:4096/pool:cold';
    None for the names of other families."""
    parts = name.split("/")
    if len(parts) != 3 or not parts[2].startswith("pool:"):
        return None
    kind, _, subject = parts[1].partition(":")
    if kind not in ("distribution", "size") or not subject or (kind == "size" and not subject.isdigit()):
        return None
    return Workload(parts[0], kind, subject, parts[2][len("pool:"):])


def parse_copy_workload_name(name: str) -> Workload | None:
    """As parse_workload_name, for the copy family's names only."""
    workload = parse_workload_name(name)
    return (workload if workload is not None and workload.routine not in suite_results.MOVE_SET_ROUTINES
            and workload.routine not in suite_results.COMPARE_ROUTINES else None)


def workload_medians(document: dict, counter: str) -> dict[Workload, float]:
    """Median of the counter per workload of the copy family; failed runs are left out."""
    return suite_results.median_rates(document, parse_copy_workload_name, counter)


def has_results(document: dict) -> bool:
    return any(parse_copy_workload_name(entry.get("run_name", entry.get("name", ""))) is not None
               for entry in document.get("benchmarks", []))


def ordered(names: set[str], order: tuple[str, ...]) -> list[str]:
    return [name for name in order if name in names] + sorted(names - set(order))


def size_name(size: int) -> str:
    for unit, name in ((MIB, "MiB"), (KIB, "KiB")):
        if size >= unit and size % unit == 0:
            return f"{size // unit} {name}"
    return f"{size} B"


def cell(value: float | None, digits: int) -> str:
    return "-" if value is None else f"{value:.{digits}f}"


def faster_by_ticks(fast: float | None, memcpy: float | None) -> float | None:
    return None if fast is None or memcpy is None or not fast else memcpy / fast


def faster_by_rate(fast: float | None, memcpy: float | None) -> float | None:
    return None if fast is None or not memcpy else fast / memcpy


@dataclass(frozen=True)
class Family:
    kind: str  # also the title of the first column
    counter: str
    heading: str
    explanation: str
    speed_over_memcpy: Callable[[float | None, float | None], float | None]
    digits: int


FAMILIES = (
    Family("distribution", "ticks_per_call", "size distributions in cache-state pools",
           "Median time-stamp ticks per call (fewer is faster; a tick is not a core cycle); "
           "fast/memcpy: memcpy's ticks over fast_copy's (above 1: fast_copy is faster).", faster_by_ticks, 1),
    Family("size", "bytes_per_tick", "sizes in cache-state pools",
           "Median bytes per time-stamp tick (a tick is not a core cycle); "
           "fast/memcpy: fast_copy's over memcpy's.", faster_by_rate, 2),
)


def paired_interval(low: float | None, high: float | None) -> str:
    return "-" if low is None or high is None else f"{low:.3f} to {high:.3f}"


def table(medians: dict[Workload, float], family: Family,
          pairs: dict[str, dict[Workload, float]] | None = None) -> list[str]:
    """Rows of (subject, pool), in the order the subjects first appear (sizes
    from the smallest) and the pools from L1 outwards; a column per routine,
    then fast/memcpy; with a tuned binding in the run, tuned/memcpy and
    tuned/fast too (the plan's gain over the untuned binding); with pairs
    (counter -> workload -> median), the paired ratio and its interval."""
    kind = family.kind
    pairs = pairs or {}
    # In the run's order, as the routines' medians are.
    paired = [workload for workload in pairs.get("ratio", {}) if workload.kind == kind and workload.routine == PAIR]
    mine = {workload: value for workload, value in medians.items() if workload.kind == kind}
    for workload in paired:
        mine.setdefault(Workload("", kind, workload.subject, workload.pool), 0.0)
    routines = ordered({workload.routine for workload in mine if workload.routine}, ROUTINE_ORDER)
    subjects = list(dict.fromkeys(workload.subject for workload in mine))
    if kind == "size":
        subjects.sort(key=int)
    tuned = "fast_copy_tuned" in routines
    header = [kind, "pool"] + [TITLES.get(routine, routine) for routine in routines] + ["fast/memcpy"]
    if tuned:
        header += ["tuned/memcpy", "tuned/fast"]
    if paired:
        header += ["paired", "interval"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for subject in subjects:
        for pool in ordered({workload.pool for workload in mine if workload.subject == subject}, POOL_ORDER):
            values = {routine: mine.get(Workload(routine, kind, subject, pool)) for routine in routines}
            name = size_name(int(subject)) if kind == "size" else subject
            cells = [name, pool] + [cell(values[routine], family.digits) for routine in routines]
            cells.append(cell(family.speed_over_memcpy(values.get("fast_copy"), values.get("memcpy")), 3))
            if tuned:
                cells.append(cell(family.speed_over_memcpy(values.get("fast_copy_tuned"), values.get("memcpy")), 3))
                cells.append(cell(family.speed_over_memcpy(values.get("fast_copy_tuned"), values.get("fast_copy")), 3))
            if paired:
                ratio, low, high = (pairs.get(counter, {}).get(Workload(PAIR, kind, subject, pool))
                                    for counter in PAIR_COUNTERS)
                cells += [cell(ratio, 3), paired_interval(low, high)]
            lines.append("| " + " | ".join(cells) + " |")
    return lines


def report(document: dict) -> str:
    """The tables of the families the document holds; empty if none."""
    lines: list[str] = []
    pairs = {counter: workload_medians(document, counter) for counter in PAIR_COUNTERS}
    for family in FAMILIES:
        medians = workload_medians(document, family.counter)
        if any(workload.kind == family.kind for workload in list(medians) + list(pairs["ratio"])):
            explanation = family.explanation
            if any(workload.kind == family.kind and workload.routine == PAIR for workload in pairs["ratio"]):
                explanation += (" paired: the median over alternating trials of memcpy's ticks over "
                                "fast_copy's (above 1: fast_copy is faster), and its 95% interval.")
            lines += [f"## {family.heading}", "", explanation, ""] + table(medians, family, pairs) + [""]
    return "".join(line + "\n" for line in lines)


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
