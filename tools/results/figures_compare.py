"""Tables of copy_suite's compare family, for tools/results/figures.py. Per
family (order: fast_compare against memcmp; difference: fast_differ against
bcmp):

- ROUTINE/distribution:NAME/pool:LEVEL: per distribution and pool, the median
  ticks per call of each routine (fewer is faster), then the paired trials
  (fast_compare_vs_memcmp, fast_differ_vs_bcmp): the median of the per-trial
  ratios (the C library's ticks over copylib's; above 1: copylib is faster),
  its 95% interval, and in the L1 and L2 pools the goal (the fleet mix at
  least 1.1, every other mix at least 1.0);
- ROUTINE/size:N/PLACE on hot blocks (PLACE: equal, or the first difference
  at the first, middle or last byte): per size and place the paired ratio,
  its interval and the goal, at least 0.95.

Medians come from the repetitions' median aggregates, or else from the
iteration entries. A tick of the time-stamp counter is not a core cycle.
"""

from __future__ import annotations

from dataclasses import dataclass

import figures_move_set
import figures_workloads
import suite_results


@dataclass(frozen=True)
class CompareFamily:
    name: str
    routines: tuple[str, str]  # copylib's, the C library's
    prefix: str                # of its shipped distributions' names

    @property
    def pair(self) -> str:
        return f"{self.routines[0]}_vs_{self.routines[1]}"


ORDER = CompareFamily("compares", ("fast_compare", "memcmp"), "memcmp-")
DIFFERENCE = CompareFamily("differences", ("fast_differ", "bcmp"), "bcmp-")
FAMILIES = (ORDER, DIFFERENCE)
PLACES = ("equal", "first", "middle", "last")
GOAL_POOLS = ("L1", "L2")
FLEET_GOAL, MIX_GOAL, HOT_GOAL = 1.1, 1.0, 0.95
PAIR_COUNTERS = ("ratio", "ratio_low", "ratio_high")
ROUTINES = suite_results.COMPARE_ROUTINES


@dataclass(frozen=True)
class HotCompare:
    routine: str
    size: int
    place: str


def parse_hot_name(name: str) -> HotCompare | None:
    """'memcmp/size:64/middle', 'fast_differ_vs_bcmp/size:1/equal'; None for other names."""
    parts = name.split("/")
    if len(parts) != 3 or parts[0] not in ROUTINES or not parts[1].startswith("size:") or parts[2] not in PLACES:
        return None
    size = parts[1][len("size:"):]
    return HotCompare(parts[0], int(size), parts[2]) if size.isdigit() else None


def parse_pool_name(name: str) -> figures_workloads.Workload | None:
    workload = figures_workloads.parse_workload_name(name)
    return workload if workload is not None and workload.routine in ROUTINES else None


def has_results(document: dict) -> bool:
    return any(parse_hot_name(name) or parse_pool_name(name) for name in
               (entry.get("run_name", entry.get("name", "")) for entry in document.get("benchmarks", [])))


def mix_goal(family: CompareFamily, distribution: str, pool: str) -> float | None:
    """The goal of a mix in a pool: None outside the goal pools and for a user's own file."""
    if pool not in GOAL_POOLS or not distribution.startswith(family.prefix):
        return None
    return FLEET_GOAL if distribution.endswith("-fleet") else MIX_GOAL


def pool_table(document: dict, family: CompareFamily) -> list[str]:
    ticks = suite_results.median_rates(document, parse_pool_name, "ticks_per_call")
    pairs = {counter: suite_results.median_rates(document, parse_pool_name, counter) for counter in PAIR_COUNTERS}
    Workload = figures_workloads.Workload
    mine = [w for w in list(ticks) + list(pairs["ratio"])
            if w.kind == "distribution" and w.routine in family.routines + (family.pair,)]
    if not mine:
        return []
    rows, missed = [], []
    for subject in dict.fromkeys(w.subject for w in mine):
        pools = figures_workloads.ordered({w.pool for w in mine if w.subject == subject},
                                          figures_workloads.POOL_ORDER)
        for pool in pools:
            row = [subject, pool] + [figures_move_set.cell(ticks.get(Workload(r, "distribution", subject, pool)), 1)
                                     for r in family.routines]
            goal = mix_goal(family, subject, pool)
            paired = figures_move_set.pair_cells(pairs, Workload(family.pair, "distribution", subject, pool), goal)
            if paired[-1].startswith("MISS"):
                missed.append(f"{subject} in {pool}")
            rows.append(row + paired)
    lines = [f"## {family.name}: compare-size distributions in cache-state pools", "",
             "Median time-stamp ticks per call (fewer is faster; a tick is not a core cycle); paired: the median "
             f"over alternating trials of {family.routines[1]}'s ticks over {family.routines[0]}'s (above 1: "
             f"{family.routines[0]} is faster), its 95% interval, and in the L1 and L2 pools the goal: "
             f"{family.prefix}fleet at least {FLEET_GOAL:g}, every other shipped mix at least {MIX_GOAL:g}.", ""]
    lines += figures_move_set.table(["distribution", "pool", *family.routines, "paired", "interval", "goal"], rows)
    return lines + ["", f"goal missed by {len(missed)} mixes" + (": " + ", ".join(missed) if missed else ""), ""]


def hot_table(document: dict, family: CompareFamily) -> list[str]:
    pairs = {counter: suite_results.median_rates(document, parse_hot_name, counter) for counter in PAIR_COUNTERS}
    sizes = sorted({case.size for case in pairs["ratio"] if case.routine == family.pair})
    if not sizes:
        return []
    rows, missed = [], []
    for size in sizes:
        row = [suite_results.size_name(size)]
        for place in PLACES:
            ratio, low, high = (pairs[counter].get(HotCompare(family.pair, size, place)) for counter in PAIR_COUNTERS)
            said = figures_move_set.verdict(ratio, low, high, HOT_GOAL)
            if said.startswith("MISS"):
                missed.append(f"{suite_results.size_name(size)} {place}")
            row.append("-" if ratio is None else f"{ratio:.3f} ({figures_move_set.interval(low, high)})" +
                       ("" if said.startswith("ok") or not said else " MISS"))
        rows.append(row)
    lines = [f"## {family.name} at fixed sizes", "",
             f"Paired on hot blocks: the median over alternating trials of {family.routines[1]}'s ticks over "
             f"{family.routines[0]}'s, with its 95% interval, for equal blocks and a first difference at the first, "
             f"middle and last byte; the goal, at least {HOT_GOAL:g} everywhere.", ""]
    lines += figures_move_set.table(["size", *PLACES], rows)
    return lines + ["", f"goal missed at {len(missed)} cases" + (": " + ", ".join(missed) if missed else ""), ""]


def report(document: dict) -> str:
    """The tables of the compare families the document holds; empty if none."""
    lines: list[str] = []
    for family in FAMILIES:
        lines += pool_table(document, family) + hot_table(document, family)
    return "".join(line + "\n" for line in lines)


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
