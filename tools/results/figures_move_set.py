"""Tables of copy_suite's move and fill families, for tools/results/figures.py.
Per family (moves: fast_move, memmove, REP MOVSB; fills: fast_set, memset,
REP STOSB):

- ROUTINE/distribution:NAME/pool:LEVEL: per distribution and pool, the median
  ticks per call of each routine (fewer is faster), then the paired trials of
  copylib's routine against the C library's (CHALLENGER_vs_REFERENCE): the
  median of the per-trial ratios (the C library's ticks over copylib's;
  above 1: copylib is faster), its 95% interval, and in the goal's pools the
  goal (moves at least 2 in L1, fills at least 1 in L1 and L2);
- ROUTINE/size:N/pool:LEVEL: per size and pool, the median bytes per tick;
- ROUTINE/size:N/CASE on hot blocks, one table per case (a move disjoint,
  forward or backward at a distance, or a chain back and forth between two
  blocks; a fill at a destination offset): per size the median bytes per
  tick, the paired ratio and interval, and the goal at every size: at least
  0.95, but 0.9 for a move of up to 64 bytes shifted by less than a vector
  (forward or backward at 1 or 24), and none for a chain, whose figures
  show the price of the short path's masked store. The chain cases also
  time the copies (fast_copy, memcpy and their pair): a table of their own.

Medians come from the repetitions' median aggregates, or else from the
iteration entries (with repetitions, the interval's bounds are the medians
of each repetition's bounds). A tick of the time-stamp counter is not a core
cycle.
"""

from __future__ import annotations

import math
from dataclasses import dataclass

import figures_workloads
import suite_results


@dataclass(frozen=True)
class MoveSetFamily:
    name: str         # "moves" or "fills"
    routines: tuple[str, ...]  # copylib's, the C library's, the string instruction's
    titles: tuple[str, ...]
    pool_goals: dict[str, float]  # paired ratio per pool with a goal
    hot_goal: float  # paired ratio at a fixed size

    @property
    def pair(self) -> str:
        return f"{self.routines[0]}_vs_{self.routines[1]}"


MOVES = MoveSetFamily("moves", ("fast_move", "memmove", "move_movsb"), ("fast_move", "memmove", "movsb"),
                      {"L1": 2.0}, 0.95)
FILLS = MoveSetFamily("fills", ("fast_set", "memset", "set_stosb"), ("fast_set", "memset", "stosb"),
                      {"L1": 1.0, "L2": 1.0}, 0.95)
# The chain cases only.
COPIES = MoveSetFamily("copies", ("fast_copy", "memcpy"), ("fast_copy", "memcpy"), {}, 0.95)
FAMILIES = (MOVES, FILLS, COPIES)
# Moves of up to SHIFT_LIMIT bytes within one block, less than a vector apart.
SHIFT_GOAL = 0.9
SHIFT_LIMIT = 64
SHIFT_DISTANCES = ("1", "24")
PAIR_COUNTERS = ("ratio", "ratio_low", "ratio_high")
# Every name these tables read; the other tables leave them out (the copies
# only in the chain cases, which no other table has).
ROUTINES = suite_results.MOVE_SET_ROUTINES
CHAIN_ROUTINES = frozenset(COPIES.routines + (COPIES.pair,))


@dataclass(frozen=True)
class HotCase:
    routine: str
    size: int
    case: str  # "disjoint", "forward:24", "backward:1", "offset:7"


def parse_hot_name(name: str) -> HotCase | None:
    """'memmove/size:4096/forward:24', 'memset/size:1/offset:7',
    'fast_move_vs_memmove/size:64/disjoint', 'fast_copy_vs_memcpy/size:8/chain';
    None for other names."""
    parts = name.split("/")
    if len(parts) != 3 or not parts[1].startswith("size:"):
        return None
    if parts[0] not in ROUTINES and not (parts[0] in CHAIN_ROUTINES and parts[2] == "chain"):
        return None
    size, case = parts[1][len("size:"):], parts[2]
    kind, _, value = case.partition(":")
    valid = case in ("disjoint", "chain") or (kind in ("forward", "backward", "offset") and value.isdigit())
    return HotCase(parts[0], int(size), case) if size.isdigit() and valid else None


def parse_pool_name(name: str) -> figures_workloads.Workload | None:
    workload = figures_workloads.parse_workload_name(name)
    return workload if workload is not None and workload.routine in ROUTINES else None


def has_results(document: dict) -> bool:
    return any(parse_hot_name(name) or parse_pool_name(name) for name in
               (entry.get("run_name", entry.get("name", "")) for entry in document.get("benchmarks", [])))


def cell(value: float | None, digits: int) -> str:
    return suite_results.format_number(value, digits)


def interval(low: float | None, high: float | None) -> str:
    return "-" if low is None or high is None else f"{low:.3f} to {high:.3f}"


def verdict(ratio: float | None, low: float | None, high: float | None, goal: float) -> str:
    """ok or MISS by the median; 'undecided' beside it when the interval holds the goal."""
    if ratio is None:
        return ""
    if math.isnan(ratio):
        return "MISS: no ratio (NaN)"
    said = "ok" if ratio >= goal else f"MISS: < {goal:g}"
    if low is not None and high is not None and low < goal <= high:
        said += " (interval holds the goal)"
    return said


def table(header: list[str], rows: list[list[str]]) -> list[str]:
    return ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)] + ["| " + " | ".join(row) + " |"
                                                                              for row in rows]


def pair_cells(pairs: dict[str, dict], key, goal: float | None) -> list[str]:
    ratio, low, high = (pairs[counter].get(key) for counter in PAIR_COUNTERS)
    cells = [cell(ratio, 3), interval(low, high)]
    return cells + ([verdict(ratio, low, high, goal)] if goal is not None else [""])


def pool_tables(document: dict, family: MoveSetFamily) -> list[str]:
    ticks = suite_results.median_rates(document, parse_pool_name, "ticks_per_call")
    rates = suite_results.median_rates(document, parse_pool_name, "bytes_per_tick")
    pairs = {counter: suite_results.median_rates(document, parse_pool_name, counter) for counter in PAIR_COUNTERS}
    Workload = figures_workloads.Workload
    lines: list[str] = []
    distributions = [w for w in ticks if w.kind == "distribution" and w.routine in family.routines] + \
                    [w for w in pairs["ratio"] if w.kind == "distribution" and w.routine == family.pair]
    if distributions:
        rows = []
        for subject in dict.fromkeys(w.subject for w in distributions):
            pools = figures_workloads.ordered({w.pool for w in distributions if w.subject == subject},
                                              figures_workloads.POOL_ORDER)
            for pool in pools:
                row = [subject, pool] + [cell(ticks.get(Workload(routine, "distribution", subject, pool)), 1)
                                         for routine in family.routines]
                rows.append(row + pair_cells(pairs, Workload(family.pair, "distribution", subject, pool),
                                             family.pool_goals.get(pool)))
        lines += [f"## {family.name}: size distributions in cache-state pools", "",
                  "Median time-stamp ticks per call (fewer is faster; a tick is not a core cycle); "
                  f"paired: the median over alternating trials of {family.routines[1]}'s ticks over "
                  f"{family.routines[0]}'s (above 1: {family.routines[0]} is faster), its 95% interval, and the "
                  f"goal: at least {goals_text(family.pool_goals)}.", ""]
        lines += table(["distribution", "pool", *family.titles, "paired", "interval", "goal"], rows) + [""]
    sizes = sorted({int(w.subject) for w in rates if w.kind == "size" and w.routine in family.routines})
    if sizes:
        rows = []
        for size in sizes:
            for pool in figures_workloads.ordered({w.pool for w in rates if w.kind == "size" and
                                                   w.subject == str(size)}, figures_workloads.POOL_ORDER):
                values = [rates.get(Workload(routine, "size", str(size), pool)) for routine in family.routines]
                rows.append([suite_results.size_name(size), pool] + [cell(value, 2) for value in values] +
                            [cell(suite_results.ratio(values[0], values[1]), 3)])
        title = f"{family.titles[0]}/{family.titles[1]}"
        lines += [f"## {family.name}: sizes in cache-state pools", "",
                  f"Median bytes per time-stamp tick; {title}: the ratio of the two medians.", ""]
        lines += table(["size", "pool", *family.titles, title], rows) + [""]
    return lines


def goals_text(goals: dict[str, float]) -> str:
    return ", ".join(f"{goal:g} in {pool}" for pool, goal in goals.items())


def hot_goal(family: MoveSetFamily, case: HotCase) -> float | None:
    """A chain has none: its figures are the price of the design, not a target."""
    kind, _, value = case.case.partition(":")
    if kind == "chain":
        return None
    if family is MOVES and kind in ("forward", "backward") and value in SHIFT_DISTANCES and case.size <= SHIFT_LIMIT:
        return SHIFT_GOAL
    return family.hot_goal


def case_order(case: str) -> tuple[int, int]:
    kind, _, value = case.partition(":")
    return ({"disjoint": 0, "forward": 1, "backward": 2, "chain": 3, "offset": 4}[kind], int(value or 0))


def hot_tables(document: dict, family: MoveSetFamily) -> list[str]:
    rates = suite_results.median_rates(document, parse_hot_name, "bytes_per_tick")
    pairs = {counter: suite_results.median_rates(document, parse_hot_name, counter) for counter in PAIR_COUNTERS}
    mine = [case for case in list(rates) + list(pairs["ratio"])
            if case.routine in family.routines + (family.pair,)]
    lines: list[str] = []
    for case_name in sorted({case.case for case in mine}, key=case_order):
        sizes = sorted({case.size for case in mine if case.case == case_name})
        rows, missed, judged = [], [], 0
        goals = set()
        for size in sizes:
            values = [rates.get(HotCase(routine, size, case_name)) for routine in family.routines]
            key = HotCase(family.pair, size, case_name)
            goal = hot_goal(family, key)
            paired = pair_cells(pairs, key, goal)
            if goal is not None and key in pairs["ratio"]:
                judged += 1
                goals.add(goal)
            if paired[-1].startswith("MISS"):
                missed.append(suite_results.size_name(size))
            rows.append([suite_results.size_name(size)] + [cell(value, 2) for value in values] +
                        [cell(suite_results.ratio(values[0], values[1]), 3)] + paired)
        title = f"{family.titles[0]}/{family.titles[1]}"
        goal_text = ("the goal, at least " + " or ".join(f"{goal:g}" for goal in sorted(goals, reverse=True))
                     if goals else "no goal")
        lines += [f"## {family.name} at fixed sizes: {case_name}", "",
                  f"Median bytes per time-stamp tick on hot blocks; {title}: the ratio of the two medians; "
                  f"paired: the median over alternating trials of {family.routines[1]}'s ticks over "
                  f"{family.routines[0]}'s, its 95% interval, and {goal_text}.", ""]
        lines += table(["size", *family.titles, title, "paired", "interval", "goal"], rows) + [""]
        if judged:
            lines += [f"goal missed at {len(missed)} of {judged} sizes" +
                      (": " + ", ".join(missed) if missed else ""), ""]
    return lines


def report(document: dict) -> str:
    """The tables of the families the document holds; empty if none."""
    lines: list[str] = []
    for family in FAMILIES:
        lines += pool_tables(document, family) + hot_tables(document, family)
    return "".join(line + "\n" for line in lines)


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
